#include "Form.h"

#include <charconv>

namespace catalog_demo {

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned int cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) ||
            (extra == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool PercentDecode(std::string_view in, bool plusIsSpace, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            if (i + 2 >= in.size()) return false;
            const int hi = HexValue(in[i + 1]);
            const int lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    if (out.find('\0') != std::string::npos) return false;
    return IsValidUtf8(out);
}

bool ParseForm(std::string_view text, Fields& out, std::string& error) {
    out.clear();
    if (text.empty()) return true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            error = "malformed form field \"" + std::string(pair.substr(0, 40)) + "\"";
            return false;
        }
        std::string name;
        std::string value;
        if (!PercentDecode(pair.substr(0, eq), true, name) ||
            !PercentDecode(pair.substr(eq + 1), true, value)) {
            error = "malformed percent-encoding in form field";
            return false;
        }
        if (name.empty()) {
            error = "form field without a name";
            return false;
        }
        if (!out.emplace(std::move(name), std::move(value)).second) {
            error = "form field given twice";
            return false;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return true;
}

std::optional<int> ParseInt(std::string_view text) {
    if (text.empty() || text.size() > 11) return std::nullopt;
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

std::optional<std::vector<int>> ParseIdList(std::string_view text) {
    std::vector<int> ids;
    if (text.empty()) return ids;
    size_t start = 0;
    while (true) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        auto id = ParseInt(text.substr(start, end - start));
        if (!id || *id < 0) return std::nullopt;
        ids.push_back(*id);
        if (end == text.size()) break;
        start = end + 1;
    }
    return ids;
}

}  // namespace catalog_demo
