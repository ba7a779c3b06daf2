/*
 * Turns UTF-8 text into positioned glyphs: cleans it, shapes each paragraph in runs of one font
 * face, breaks lines greedily, then fits and aligns them in a box whose bottom is y = 0, with y
 * pointing up. Layout is the cached entrance, and the measuring calls go through it, so measured
 * and drawn text follow the same breaking rules. cache_ and order_ hold the same keys, order_ with
 * the latest used first. EndFrame has to be called once a frame for unused layouts to age out.
 */
#include "gfx/Text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/Utf8.h"

namespace gfx {

namespace {

bool IsSpace(char32_t c) {
    return c == ' ' || c == 0x3000 || c == 0x00A0 || c == 0x200B;
}

// Closing punctuation and small kana that must not start a line.
bool NoBreakBefore(char32_t c) {
    static constexpr std::u32string_view kList =
        U",.!?;:)]}%\u00BB\u2019\u201D\u2026\u2025\u3001\u3002\u3009\u300B\u300D\u300F\u3011"
        U"\u3015\u3017\u3019\u301F\u30FB\u30FC\u3005\u309D\u309E\u30FD\u30FE"
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E"
        U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6"
        U"\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF05\uFE50\uFE52";
    return kList.find(c) != std::u32string_view::npos;
}

// Opening punctuation that must not end a line.
bool NoBreakAfter(char32_t c) {
    static constexpr std::u32string_view kList =
        U"([{$\u00AB\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301D"
        U"\uFF08\uFF3B\uFF5B\uFF04";
    return kList.find(c) != std::u32string_view::npos;
}

bool IsAsciiAlnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether a new line may start at text[i] (i > 0 within its paragraph).
bool BreakBefore(const std::u32string& text, size_t i) {
    char32_t prev = text[i - 1], cur = text[i];
    if (IsSpace(cur)) return false;  // spaces hang at the end of the line
    if (IsSpace(prev)) return true;
    // After a hyphen, dash or slash inside a Latin word ("colour-card" -> "colour-" "card").
    bool letter = (cur >= 'a' && cur <= 'z') || (cur >= 'A' && cur <= 'Z');
    // The character before the hyphen must be alphanumeric and the one after it a letter, so
    // "colour-card" may break but "3-4" and " -x" stay whole.
    if ((prev == '-' || prev == 0x2014 || prev == '/') && i >= 2 && IsAsciiAlnum(text[i - 2]) &&
        letter)
        return true;
    return CanBreakBetween(prev, cur);
}

// Tabs become spaces, CR LF and lone CR become LF, other control characters go.
std::u32string Clean(std::u32string text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == '\r') {
            // Dropping the CR leaves the LF after it to make the one line break; a lone CR becomes
            // that LF itself.
            if (i + 1 < text.size() && text[i + 1] == '\n') continue;
            c = '\n';
        } else if (c == '\t') {
            c = ' ';
        } else if (c == 0x2028 || c == 0x2029) {
            c = '\n';
        }
        // Tabs and separators were converted above; testing for control characters first would
        // have deleted the tab.
        if ((c < 0x20 && c != '\n') || c == 0x7F) continue;
        out.push_back(c);
    }
    return out;
}

}  // namespace

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0x3040 && c <= 0x31FF) || (c >= 0x3200 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// One CJK neighbour is enough to allow a break, since such text has no spaces between words; two
// Latin letters never give one. Punctuation then vetoes it: no break before U+3002 or after
// U+300C.
bool CanBreakBetween(char32_t before, char32_t after) {
    if (!IsCjk(before) && !IsCjk(after)) return false;
    return !NoBreakBefore(after) && !NoBreakAfter(before);
}

float EffectiveSize(const TextStyle& style) {
    // The finite test comes first because clamp would let a NaN through.
    return std::isfinite(style.size) ? std::clamp(style.size, 1.0f, 1000.0f) : 16.0f;
}

RectF TextLayout::Bounds() const {
    if (lines.empty()) return {};
    float x0 = std::numeric_limits<float>::max(), x1 = std::numeric_limits<float>::lowest();
    for (const auto& l : lines) {
        x0 = std::min(x0, l.x);
        x1 = std::max(x1, l.x + l.width);
    }
    // y points up, so the first line has the highest top and the box hangs down to one line height
    // below the last line's top.
    float top = lines.front().top, bottom = lines.back().top - lineHeight;
    return {x0, bottom, x1 - x0, top - bottom};
}

size_t TextLayout::LineOf(size_t index) const {
    size_t line = 0;
    // Lines are in text order, so the last one starting at or before the index wins. With lines
    // starting at 0 and 5, index 5 is the start of the second line, not the end of the first.
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].firstChar <= index) line = k;
    return line;
}

float TextLayout::CaretX(size_t index, size_t line) const {
    if (line >= lines.size()) return 0;
    const TextLine& l = lines[line];
    if (l.glyphCount == 0) return l.x;
    // The caret stands at the first glyph whose cluster is not before the index. An index past the
    // line's glyphs gets the right edge of the last one, which may be a trailing space, as those
    // keep their glyphs.
    for (size_t g = l.firstGlyph; g < l.firstGlyph + l.glyphCount; ++g)
        if (glyphs[g].cluster >= index) return glyphs[g].x;
    const PositionedGlyph& last = glyphs[l.firstGlyph + l.glyphCount - 1];
    return last.x + last.advance;
}

RectF TextLayout::CaretBox(size_t index) const {
    // The descender is negative, so subtracting it gives the full glyph height, and baseline +
    // descender is the box's bottom.
    const float em = ascender - descender;
    if (!lines.empty()) {
        const size_t line = LineOf(index);
        return {CaretX(index, line), lines[line].baseline + descender, 0, em};
    }
    // No text: the first line's place under the style's alignment.
    float top = boxHeight;
    if (style.vAlign == VAlign::Middle) top = (boxHeight + lineHeight) / 2;
    if (style.vAlign == VAlign::Lower) top = lineHeight;
    const float rs = style.rasterScale > 0 ? style.rasterScale : 1.0f;
    // Same half-leading and pixel rounding as in Compute, so the caret keeps its height when the
    // first character is typed.
    const float baseline = std::round((top - (lineHeight - em) / 2 - ascender) * rs) / rs;
    float x = 0;
    if (boxWidth > 0 && style.hAlign == HAlign::Center) x = boxWidth / 2;
    if (boxWidth > 0 && style.hAlign == HAlign::Right) x = boxWidth;
    return {x, baseline + descender, 0, em};
}

TextEngine::TextEngine(std::shared_ptr<FontLibrary> fonts)
    : fonts_(fonts ? std::move(fonts) : std::make_shared<FontLibrary>()) {}

size_t TextEngine::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>{}(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<float>{}(k.style.size));
    // Packs the flags into separate bits: bold in 0, hAlign from 1, vAlign from 3, wrap in 5,
    // truncate in 6. Bold and wrap alone give 1 + 32 = 33. A style field added to the key's
    // comparison can be mixed in here too, to keep collisions down.
    mix(static_cast<size_t>(k.style.bold) | static_cast<size_t>(k.style.hAlign) << 1 |
        static_cast<size_t>(k.style.vAlign) << 3 | static_cast<size_t>(k.style.wrap) << 5 |
        static_cast<size_t>(k.style.truncate) << 6);
    mix(std::hash<float>{}(k.style.lineSpacing));
    mix(std::hash<float>{}(k.style.rasterScale));
    mix(std::hash<float>{}(k.boxWidth));
    mix(std::hash<float>{}(k.boxHeight));
    return h;
}

float TextEngine::LineHeight(const TextStyle& style) {
    const FontFace* primary = fonts_->Primary(style.bold);
    if (!primary) return 0;
    float size = EffectiveSize(style);
    float spacing = std::isfinite(style.lineSpacing) ? std::max(0.0f, style.lineSpacing) : 1.0f;
    // With ascender 12, descender -4, no gap and spacing 1.5 this is (12 + 4) * 1.5 = 24.
    return (primary->Ascender(size) - primary->Descender(size) + primary->LineGap(size)) * spacing;
}

TextLayout TextEngine::Compute(std::string_view utf8, const TextStyle& style, float boxWidth,
                               float boxHeight) {
    ++counters_.layoutsComputed;
    TextLayout L;
    L.style = style;
    L.boxWidth = boxWidth;
    L.boxHeight = boxHeight;
    L.text = Clean(platform::utf8::Decode(utf8));
    const FontFace* primary = fonts_->Primary(style.bold);
    if (!primary) return L;
    const float size = EffectiveSize(style);
    const float rasterScale =
        std::isfinite(style.rasterScale) && style.rasterScale > 0 ? style.rasterScale : 1.0f;
    L.ascender = primary->Ascender(size);
    L.descender = primary->Descender(size);
    L.lineHeight = LineHeight(style);
    // The metrics are set before this return because CaretBox needs them to place a caret in an
    // empty field.
    if (L.text.empty()) return L;

    // The 0.01 slack keeps text from wrapping in a box of exactly its measured width through float
    // rounding. No wrapping, or no box width, means an endless line.
    const float wrapWidth =
        (style.wrap && boxWidth > 0) ? boxWidth + 0.01f : std::numeric_limits<float>::infinity();
    const std::u32string& text = L.text;

    // begin and end are characters of the whole text. The glyph range first counts within the
    // paragraph's shaped glyphs and is shifted to L.glyphs once the paragraph is placed.
    struct PendingLine {
        size_t begin, end, glyphBegin, glyphEnd;
        float width;
    };
    std::vector<PendingLine> pending;
    std::vector<ShapedGlyph> shaped;
    std::vector<const FontFace*> faces;
    std::vector<float> advance;
    std::vector<char> clusterStart;

    size_t pb = 0;
    // The test is <= so that a trailing newline still yields its empty last line: "a\n" gives two
    // lines.
    while (pb <= text.size()) {
        size_t pe = text.find(U'\n', pb);
        if (pe == std::u32string::npos) pe = text.size();

        // Shape the paragraph in runs of one face each.
        shaped.clear();
        faces.clear();
        size_t runStart = pb;
        const FontFace* runFace = nullptr;
        auto flush = [&](size_t end) {
            if (!runFace || end <= runStart) return;
            runFace->Shape(text, runStart, end, size, shaped);
            // Shape appends to shaped; growing faces to the same size gives the new glyphs this
            // run's face and keeps the two vectors parallel.
            faces.resize(shaped.size(), runFace);
        };
        for (size_t i = pb; i < pe; ++i) {
            // A space stays in the current run's face, so word gaps don't split a run.
            const FontFace* f =
                (runFace && IsSpace(text[i])) ? runFace : fonts_->FaceFor(text[i], style.bold);
            if (f != runFace) {
                flush(i);
                runStart = i;
                runFace = f;
            }
        }
        flush(pe);

        // Advance of each character: the glyphs of its cluster.
        size_t n = pe - pb;
        advance.assign(n, 0.0f);
        clusterStart.assign(n, 0);
        for (const auto& g : shaped) {
            if (g.cluster < pb || g.cluster >= pe) continue;
            // A cluster's whole advance lands on its first character. If characters 3 and 4 form
            // one glyph 14 wide, 3 gets 14 and 4 gets 0 with no clusterStart, so no line can split
            // the pair.
            advance[g.cluster - pb] += g.advance;
            clusterStart[g.cluster - pb] = 1;
        }
        if (n > 0) clusterStart[0] = 1;

        // Greedy breaking.
        const size_t firstLine = pending.size();
        size_t glyphCursor = 0;
        // Closes a line. Trailing spaces are left out of its width, so they don't shift centred or
        // right-aligned text, but their glyphs stay in it. glyphCursor carries on from the
        // previous line, which relies on clusters rising along shaped.
        auto emit = [&](size_t begin, size_t end) {
            size_t trimmed = end;
            while (trimmed > begin && IsSpace(text[trimmed - 1])) --trimmed;
            float w = 0;
            for (size_t i = begin; i < trimmed; ++i) w += advance[i - pb];
            size_t g0 = glyphCursor;
            while (glyphCursor < shaped.size() && shaped[glyphCursor].cluster < end) ++glyphCursor;
            pending.push_back({begin, end, g0, glyphCursor, w});
        };
        size_t lineStart = pb;
        size_t lastBreak = std::u32string::npos;
        float width = 0;  // of [lineStart, i)
        for (size_t i = pb; i < pe; ++i) {
            // Noted before the overflow test, so a break right before the character that overflows
            // can still be used.
            if (i > lineStart && clusterStart[i - pb] && BreakBefore(text, i)) lastBreak = i;
            float adv = advance[i - pb];
            // Spaces never force a wrap, and i > lineStart leaves each line at least one character
            // even in a box narrower than a glyph. Without that the loop would not end.
            while (!IsSpace(text[i]) && i > lineStart && width + adv > wrapWidth &&
                   clusterStart[i - pb]) {
                // Goes back to the last allowed break, or cuts the word here if the line has none.
                // With 10 per character and width 50, "ab cdef" overflows at e, breaks before c,
                // and c and d carry 20 over to the new line.
                size_t at =
                    (lastBreak != std::u32string::npos && lastBreak > lineStart) ? lastBreak : i;
                emit(lineStart, at);
                lineStart = at;
                lastBreak = std::u32string::npos;
                width = 0;
                for (size_t k = lineStart; k < i; ++k) width += advance[k - pb];
            }
            width += adv;
        }
        // Also gives an empty paragraph its line, with no glyphs and zero width.
        emit(lineStart, pe);

        // This paragraph's lines index its own glyphs; move them into the layout's vector
        // with pen positions relative to each line's left edge.
        size_t base = L.glyphs.size();
        for (size_t k = 0; k < shaped.size(); ++k)
            L.glyphs.push_back(
                {faces[k], shaped[k].glyph, 0, 0, shaped[k].cluster, shaped[k].advance});
        for (size_t k = firstLine; k < pending.size(); ++k) {
            PendingLine& line = pending[k];
            float pen = 0;
            for (size_t g = line.glyphBegin; g < line.glyphEnd; ++g) {
                L.glyphs[base + g].x = pen + shaped[g].xOffset;
                L.glyphs[base + g].y = shaped[g].yOffset;
                pen += shaped[g].advance;
            }
            line.glyphBegin += base;
            line.glyphEnd += base;
        }
        if (pe == text.size()) break;
        pb = pe + 1;
    }

    // Vertical fit.
    size_t lineCount = pending.size();
    if (style.truncate && boxHeight > 0 && L.lineHeight > 0) {
        // Only whole lines are kept: height 50 with lines of 20 keeps 2, and height 15 keeps none.
        // The slack lets a box of exactly 40 hold both despite rounding.
        size_t fit = static_cast<size_t>(std::floor((boxHeight + 0.01f) / L.lineHeight));
        lineCount = std::min(lineCount, fit);
    }
    float widest = 0;
    for (size_t k = 0; k < lineCount; ++k) widest = std::max(widest, pending[k].width);
    L.width = widest;
    L.height = static_cast<float>(lineCount) * L.lineHeight;
    // Without a box width the lines are aligned against the widest kept one.
    float alignWidth = boxWidth > 0 ? boxWidth : widest;
    float top = boxHeight;
    // A block 40 high in a box of 100 gets its top at 70 and its bottom at 30, leaving 30 on
    // either side.
    if (style.vAlign == VAlign::Middle) top = (boxHeight + L.height) / 2;
    if (style.vAlign == VAlign::Lower) top = L.height;
    // Line height beyond the glyphs' own is shared equally above and below; it turns negative when
    // tight spacing makes lines overlap.
    float halfLeading = (L.lineHeight - (L.ascender - L.descender)) / 2;

    std::vector<PositionedGlyph> kept;
    for (size_t k = 0; k < lineCount; ++k) {
        const PendingLine& p = pending[k];
        TextLine line;
        line.firstChar = p.begin;
        line.charCount = p.end - p.begin;
        line.width = p.width;
        line.top = top - static_cast<float>(k) * L.lineHeight;
        // Snaps the baseline to whole device pixels: at rasterScale 2, 10.3 becomes 21 / 2 = 10.5.
        // line.x is snapped in the same way.
        line.baseline =
            std::round((line.top - halfLeading - L.ascender) * rasterScale) / rasterScale;
        float x = 0;
        if (style.hAlign == HAlign::Center) x = (alignWidth - p.width) / 2;
        if (style.hAlign == HAlign::Right) x = alignWidth - p.width;
        line.x = std::round(x * rasterScale) / rasterScale;
        line.firstGlyph = kept.size();
        // Copies just the glyphs of lines that fit, moving them from line to box coordinates;
        // firstGlyph therefore counts in kept, which replaces L.glyphs below.
        for (size_t g = p.glyphBegin; g < p.glyphEnd; ++g) {
            PositionedGlyph pg = L.glyphs[g];
            pg.x += line.x;
            pg.y += line.baseline;
            kept.push_back(pg);
        }
        line.glyphCount = kept.size() - line.firstGlyph;
        L.lines.push_back(line);
    }
    L.glyphs = std::move(kept);
    return L;
}

std::shared_ptr<const TextLayout> TextEngine::Layout(std::string_view utf8, const TextStyle& style,
                                                     float boxWidth, float boxHeight) {
    Key key{std::string(utf8), style, boxWidth, boxHeight};
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        ++counters_.layoutCacheHits;
        it->second.lastUsed = frame_;
        // splice moves the list node without invalidating the iterator stored in the entry.
        order_.splice(order_.begin(), order_, it->second.order);
        return it->second.layout;
    }
    auto layout = std::make_shared<const TextLayout>(Compute(utf8, style, boxWidth, boxHeight));
    // The list takes its copy before the key is moved into the map.
    order_.push_front(key);
    cache_.emplace(std::move(key), Entry{layout, frame_, order_.begin()});
    while (cache_.size() > maxEntries_) {
        // The map entry goes first, as the key it is looked up by lives in the list node. Callers
        // that still hold the shared layout keep it alive after eviction.
        cache_.erase(order_.back());
        order_.pop_back();
    }
    return layout;
}

Vec2 TextEngine::Measure(std::string_view utf8, const TextStyle& style, float maxWidth) {
    TextStyle s = style;
    // The width alone decides on wrapping here, whatever the style says, and truncation is off so
    // that the full height is counted.
    s.wrap = maxWidth > 0;
    s.truncate = false;
    auto layout = Layout(utf8, s, maxWidth > 0 ? maxWidth : 0, 0);
    return {layout->width, layout->height};
}

float TextEngine::PreferredHeight(std::string_view utf8, const TextStyle& style, float width) {
    return Measure(utf8, style, style.wrap ? width : 0).y;
}

float TextEngine::PreferredWidth(std::string_view utf8, const TextStyle& style) {
    return Measure(utf8, style, 0).x;
}

void TextEngine::EndFrame() {
    ++frame_;
    while (!order_.empty()) {
        auto it = cache_.find(order_.back());
        // order_ runs from latest to oldest use, so the first entry young enough ends the sweep.
        // With evictAfter_ 2, a layout last used in frame 5 survives until frame_ reaches 8.
        if (frame_ - it->second.lastUsed <= static_cast<std::uint64_t>(evictAfter_)) break;
        cache_.erase(it);
        order_.pop_back();
    }
}

void TextEngine::SetCacheLimits(size_t maxEntries, int evictAfterFrames) {
    // At least one entry, so that Layout doesn't evict what it has just inserted. A lower limit
    // takes effect at the next insertion, not here.
    maxEntries_ = std::max<size_t>(1, maxEntries);
    // A negative count would become a huge unsigned number in EndFrame and stop eviction by age.
    evictAfter_ = std::max(0, evictAfterFrames);
}

}  // namespace gfx
