#pragma once
// Text layout: shaping, line breaking, alignment and measuring, with a cache of finished
// layouts. Needs fonts but no GL, so headless code (preferred heights) uses the same
// measurements the renderer draws with.
//
// Coordinates of a layout are local to its box: x to the right from the box's left edge, y up
// from the box's bottom edge, in the pixels of the style's size.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/Font.h"
#include "gfx/Types.h"

namespace gfx {

enum class HAlign { Left, Center, Right };
enum class VAlign { Upper, Middle, Lower };

struct TextStyle {
    float size = 16;  // pixel size; 10 to 120 are the sizes layouts use
    bool bold = false;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Upper;
    bool wrap = true;       // wrap within the box width; otherwise lines run past it
    bool truncate = false;  // drop lines that do not fit the box height entirely
    float lineSpacing = 1;  // multiplier of the font's line height
    // Glyphs are rasterised at size * rasterScale device pixels (HiDPI, canvas scale) while
    // the layout stays in the style's pixels.
    float rasterScale = 1;
    bool operator==(const TextStyle&) const = default;
};

struct PositionedGlyph {
    const FontFace* face = nullptr;
    std::uint32_t glyph = 0;
    float x = 0;  // pen position on the baseline
    float y = 0;
    std::uint32_t cluster = 0;  // index of the first character of `text` it shows
    float advance = 0;          // pen movement to the next glyph
};

struct TextLine {
    size_t firstGlyph = 0;
    size_t glyphCount = 0;
    size_t firstChar = 0;  // characters of the decoded text this line shows
    size_t charCount = 0;
    float x = 0;  // left edge after alignment
    float width = 0;
    float baseline = 0;
    float top = 0;  // top of the line box
};

struct TextLayout {
    std::vector<PositionedGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0;   // widest line
    float height = 0;  // lines * line height: the preferred height
    float lineHeight = 0;
    float ascender = 0;
    float descender = 0;
    float boxWidth = 0;
    float boxHeight = 0;
    TextStyle style;
    std::u32string text;  // decoded, invalid bytes replaced
    // Ink bounds would need rasterising; this is the union of the line boxes.
    RectF Bounds() const;
    // The line that shows character `index` of `text` (an index past the end: the last
    // line); 0 for a layout without lines.
    size_t LineOf(size_t index) const;
    // Where a caret before character `index` stands on `line` (from LineOf): the pen position
    // of the first glyph of that character or a later one, else the end of the line's last
    // glyph. Box-local.
    float CaretX(size_t index, size_t line) const;
    // A caret before character `index`: x and the font's em box on that line's baseline
    // (zero width). A layout of no text still places it where its first line would be.
    RectF CaretBox(size_t index) const;
};

struct TextCounters {
    std::uint64_t layoutsComputed = 0;
    std::uint64_t layoutCacheHits = 0;
};

// Whether a line may break between `before` and `after` (both non-space), the rule for
// Chinese, Japanese and Korean: between any two CJK characters, except before closing and
// after opening punctuation.
bool CanBreakBetween(char32_t before, char32_t after);
// The pixel size a style is laid out at: its size within 1..1000 (16 for nonsense values).
float EffectiveSize(const TextStyle& style);
bool IsCjk(char32_t c);

class TextEngine {
  public:
    explicit TextEngine(std::shared_ptr<FontLibrary> fonts = nullptr);
    FontLibrary& fonts() { return *fonts_; }
    std::shared_ptr<FontLibrary> sharedFonts() const { return fonts_; }

    // Lays out `utf8` in a box. boxWidth <= 0 means unbounded (no wrapping). Results are
    // cached: the same text, style and box give back the same layout without work.
    std::shared_ptr<const TextLayout> Layout(std::string_view utf8, const TextStyle& style,
                                             float boxWidth, float boxHeight);
    // Size of the text laid out within maxWidth (<= 0: one line per paragraph).
    Vec2 Measure(std::string_view utf8, const TextStyle& style, float maxWidth = 0);
    // The height the text needs when wrapped within `width`.
    float PreferredHeight(std::string_view utf8, const TextStyle& style, float width);
    // The width of the widest paragraph without wrapping.
    float PreferredWidth(std::string_view utf8, const TextStyle& style);
    float LineHeight(const TextStyle& style);

    // Lays out without touching the cache.
    TextLayout Compute(std::string_view utf8, const TextStyle& style, float boxWidth,
                       float boxHeight);

    // Call once a frame: layouts unused for `evictAfterFrames` frames are dropped.
    void EndFrame();
    void SetCacheLimits(size_t maxEntries, int evictAfterFrames);
    size_t cachedLayouts() const { return cache_.size(); }
    const TextCounters& counters() const { return counters_; }

  private:
    struct Key {
        std::string text;
        TextStyle style;
        float boxWidth, boxHeight;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::shared_ptr<const TextLayout> layout;
        std::uint64_t lastUsed = 0;
        std::list<Key>::iterator order;
    };
    std::shared_ptr<FontLibrary> fonts_;
    std::unordered_map<Key, Entry, KeyHash> cache_;
    std::list<Key> order_;  // most recently used first
    size_t maxEntries_ = 4096;
    int evictAfter_ = 600;
    std::uint64_t frame_ = 0;
    TextCounters counters_;
};

}  // namespace gfx
