/*
 * Reads a colour text into a host::Color, either as a name looked up in a fixed table or as hex
 * digits behind "#". Text that fits neither gives no colour, which SwatchColour turns into the
 * neutral swatch.
 */
#include "browse/HtmlColour.h"

#include <array>
#include <cstdint>
#include <utility>

namespace browse {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Lowers the case of `a` alone, so `b` must already be lower case, as the names in the table are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 22> kNames = {{
    {"red", 0xFF0000},       {"cyan", 0x00FFFF},    {"blue", 0x0000FF},   {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080},  {"yellow", 0xFFFF00}, {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF},   {"white", 0xFFFFFF},   {"silver", 0xC0C0C0}, {"grey", 0x808080},
    {"gray", 0x808080},      {"black", 0x000000},   {"orange", 0xFFA500}, {"brown", 0xA52A2A},
    {"maroon", 0x800000},    {"green", 0x008000},   {"olive", 0x808000},  {"navy", 0x000080},
    {"teal", 0x008080},      {"magenta", 0xFF00FF},
}};

}  // namespace

std::optional<host::Color> ParseHtmlColour(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() != '#') {
        for (const auto& [name, rgb] : kNames)
            if (EqualsIgnoringCase(text, name)) return host::Color::FromRgb(rgb);
        return std::nullopt;
    }
    text.remove_prefix(1);
    const std::size_t n = text.size();
    // The length is taken without the "#": 3 or 4 digits are the short form, 6 or 8 the long one.
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    std::array<int, 8> digits{};
    for (std::size_t i = 0; i < n; ++i)
        if ((digits[i] = HexDigit(text[i])) < 0) return std::nullopt;
    // Channels start at 1, so a text without alpha digits comes out opaque.
    std::array<float, 4> channel{1, 1, 1, 1};
    const bool shortForm = n <= 4;
    const std::size_t channels = shortForm ? n : n / 2;
    for (std::size_t c = 0; c < channels; ++c) {
        // Times 17 doubles a hex digit: in "#F80" the F gives 15 * 17 = 255 and the 8 gives 136,
        // the same as "#FF8800".
        const int v = shortForm ? digits[c] * 17 : digits[2 * c] * 16 + digits[2 * c + 1];
        channel[c] = static_cast<float>(v) / 255.0f;
    }
    return host::Color{channel[0], channel[1], channel[2], channel[3]};
}

host::Color SwatchColour(std::string_view text) {
    return ParseHtmlColour(text).value_or(kNeutralSwatch);
}

}  // namespace browse
