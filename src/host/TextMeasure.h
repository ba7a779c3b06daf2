#pragma once
// Text measurement goes through this interface: the renderer installs one that measures with
// the real font; headless runs use a deterministic approximation.
#include <string>
#include <string_view>

#include "host/Math.h"

namespace host {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct TextStyle {
    int fontSize = 28;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    std::string font;  // "" the UI font; "Icons" the icon font
};

class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Size of the text laid out with lines wrapped at `wrapWidth` (<= 0: no wrapping).
    virtual Vec2 Measure(std::string_view utf8, const TextStyle& style, float wrapWidth) = 0;

    static TextMeasurer& Current();
    static void Install(TextMeasurer* measurer);  // null restores the approximation
};

// Headless approximation: CJK and wide characters are one em wide, other characters 0.55 em,
// a line is 1.2 em high; wrapping breaks at spaces and between wide characters.
class ApproximateTextMeasurer final : public TextMeasurer {
  public:
    Vec2 Measure(std::string_view utf8, const TextStyle& style, float wrapWidth) override;
};

}  // namespace host
