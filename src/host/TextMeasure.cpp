/*
 * Estimates text size without a font and holds the process-wide choice of measurer. Current
 * returns the installed measurer, or a shared approximation when there is none. Install stores a
 * bare pointer, so the measurer must stay alive until it is replaced.
 */
#include "host/TextMeasure.h"

#include <algorithm>
#include <vector>

#include "platform/Utf8.h"

namespace host {
namespace {
TextMeasurer* g_installed = nullptr;

bool IsWide(char32_t c) {
    // A coarse cut: everything from U+1100 up counts as wide, even a dash such as U+2014.
    return c >= 0x1100;
}
}  // namespace

TextMeasurer& TextMeasurer::Current() {
    static ApproximateTextMeasurer approximation;
    return g_installed ? *g_installed : approximation;
}

void TextMeasurer::Install(TextMeasurer* measurer) {
    g_installed = measurer;
}

Vec2 ApproximateTextMeasurer::Measure(std::string_view utf8, const TextStyle& style,
                                      float wrapWidth) {
    const float em = static_cast<float>(std::max(1, style.fontSize));
    const float lineHeight = em * 1.2f * std::max(0.1f, style.lineSpacing);
    std::u32string text = platform::utf8::Decode(utf8);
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
            // With font size 10 and width 30, "ab cde" overflows at "e": "cd" (11) is carried
            // down, the first line keeps 16.5, and two lines give height 24.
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
