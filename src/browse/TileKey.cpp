/*
 * Joins ids into tile names with underscores and splits them again. ParseTileKey is strict and
 * gives ids only when every part is valid, while LastKeyPart just cuts the text and checks
 * nothing.
 */
#include "browse/TileKey.h"

#include <charconv>

namespace browse {

std::string TileKey(std::string_view root, std::int32_t first, std::int32_t id) {
    std::string key(root);
    key += '_';
    key += std::to_string(first);
    key += '_';
    key += std::to_string(id);
    return key;
}

std::string ThirdLevelKey(std::string_view root, std::int32_t first, std::string_view parent,
                          std::int32_t id) {
    std::string key(root);
    key += '_';
    key += std::to_string(first);
    key += '_';
    key += parent;
    key += '_';
    key += std::to_string(id);
    return key;
}

std::optional<std::vector<std::int32_t>> ParseTileKey(std::string_view name) {
    constexpr std::size_t kMaxParts = 4;
    std::vector<std::int32_t> ids;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = name.find('_', start);
        const std::string_view part = name.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The count is tested before a part is added, so a fifth part fails; "12__17" and "12_"
        // fail because they hold an empty part.
        if (part.empty() || ids.size() == kMaxParts) return std::nullopt;
        // from_chars would accept a leading minus, so signs are refused here; overflow, as with
        // 2147483648, is caught below through ec.
        for (const char c : part)
            if (c < '0' || c > '9') return std::nullopt;
        std::int32_t value = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
        ids.push_back(value);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return ids;
}

std::string_view LastKeyPart(std::string_view key) {
    const std::size_t last = key.rfind('_');
    return last == std::string_view::npos ? key : key.substr(last + 1);
}

}  // namespace browse
