#include "host/TextMeasure.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {
TextMeasurer* g_installed = nullptr;

// Decodes UTF-8; invalid bytes count as one replacement character each.
std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : (c & (0x7F >> len));
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? len : 1;
    }
    return out;
}

bool IsWide(char32_t c) { return c >= 0x1100; }
}  // namespace

TextMeasurer& TextMeasurer::Current() {
    static ApproximateTextMeasurer approximation;
    return g_installed ? *g_installed : approximation;
}

void TextMeasurer::Install(TextMeasurer* measurer) { g_installed = measurer; }

Vec2 ApproximateTextMeasurer::Measure(std::string_view utf8, const TextStyle& style,
                                      float wrapWidth) {
    const float em = static_cast<float>(std::max(1, style.fontSize));
    const float lineHeight = em * 1.2f * std::max(0.1f, style.lineSpacing);
    std::vector<char32_t> text = Decode(utf8);
    if (text.empty()) return {0, 0};
    float widest = 0, line = 0, sinceBreak = 0;
    int lines = 1;
    for (char32_t c : text) {
        if (c == '\n') {
            widest = std::max(widest, line);
            line = sinceBreak = 0;
            ++lines;
            continue;
        }
        float w = IsWide(c) ? em : em * 0.55f;
        if (wrapWidth > 0 && line + w > wrapWidth && line > 0) {
            // Break at the last space for narrow text, before this character for wide text
            // or for a word longer than the line (it breaks anywhere).
            const bool noBreakInLine = sinceBreak >= line;
            float carried = (IsWide(c) || noBreakInLine) ? 0 : std::min(sinceBreak, line);
            widest = std::max(widest, line - carried);
            line = carried;
            sinceBreak = carried;
            ++lines;
        }
        line += w;
        sinceBreak = (c == ' ' || IsWide(c)) ? 0 : sinceBreak + w;
    }
    widest = std::max(widest, line);
    return {widest, lines * lineHeight};
}

}  // namespace host
