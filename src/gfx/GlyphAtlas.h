#pragma once
// Rasterised glyphs in pages of one-channel textures. A glyph is rasterised once per face,
// glyph index and raster size; later draws only look it up.
//
// Each page keeps a CPU copy. New glyphs are written there and the rows they touched are
// marked; Upload() sends the marked rows of each page in one call, which the renderer does
// once before each draw call. Uploading glyph by glyph between draw calls would make a
// software driver finish the drawing it has queued (the page is still in use) each time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gfx/Font.h"
#include "gfx/Text.h"
#include "gfx/Texture.h"
#include "gfx/Types.h"

namespace gfx {

struct AtlasGlyph {
    Texture page;                                  // null for glyphs without ink (spaces)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;          // top-left origin
    int width = 0, height = 0, left = 0, top = 0;  // raster pixels, as in GlyphBitmap
};

// Bitmaps stay below this many pixels; larger text is drawn magnified.
inline constexpr float kMaxGlyphRasterSize = 512;

// For each glyph of the layout: fn(glyph, rasterSize, subpixel, penX, rasterScale) — the
// size and quarter-pixel phase of its bitmap, its pen position (whole raster pixels, in layout
// units) and the scale from layout units to raster pixels.
template <typename Fn>
void ForEachGlyphRaster(const TextLayout& layout, int subpixelSteps, Fn&& fn) {
    const float size = EffectiveSize(layout.style);
    const float rs = std::min(layout.style.rasterScale > 0 ? layout.style.rasterScale : 1.0f,
                              kMaxGlyphRasterSize / size);
    const float rasterSize = size * rs;
    for (const PositionedGlyph& g : layout.glyphs) {
        // Whole raster pixels plus a quarter-pixel phase rendered into the bitmap.
        const float quarters = std::round(g.x * rs * subpixelSteps);
        const float whole = std::floor(quarters / subpixelSteps);
        const int phase = static_cast<int>(quarters - whole * subpixelSteps);
        fn(g, rasterSize, phase, whole / rs, rs);
    }
}

// Where an icon's glyph goes: its em square centred in `rect`, `size` pixels (the smaller side
// of the rectangle when 0) at `pixelScale` raster pixels a unit.
struct IconPlacement {
    GlyphRasterKey key;
    float penX = 0, baseline = 0, rasterScale = 1;
};
bool PlaceIcon(FontLibrary& fonts, char32_t codepoint, const RectF& rect, float size,
               float pixelScale, IconPlacement& out);

// Bitmaps rasterised ahead, on any thread, for the atlas to take instead of rasterising them
// itself (the first frame's glyphs are rasterised while the renderer starts). The faces must
// not be in use on another thread meanwhile. A bitmap is taken once. Returns the number of
// distinct bitmaps made.
size_t PrepareGlyphs(const std::vector<GlyphRasterKey>& keys);
// Frees the prepared bitmaps no atlas took; returns their number.
size_t DropPreparedGlyphs();

class GlyphAtlas {
  public:
    explicit GlyphAtlas(int pageSize = 1024) : pageSize_(pageSize) {}
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Pen positions are kept to a quarter pixel: each glyph has up to four bitmaps, one per
    // horizontal phase, so small text keeps even spacing.
    static constexpr int kSubpixelSteps = 4;

    // The glyph at `rasterSize` pixels, shifted right by subpixel/kSubpixelSteps of a pixel;
    // rasterises it into its page's CPU copy on first use (a new page creates a texture, so
    // a GL context must be current). Draw it only after Upload().
    const AtlasGlyph& Get(const FontFace* face, std::uint32_t glyph, float rasterSize,
                          int subpixel = 0);
    // Sends the rows changed since the last upload, one call per changed page; returns the
    // number of calls. Needs a current GL context.
    int Upload();
    bool pendingUpload() const;
    void Clear();

    std::uint64_t rasterized() const { return rasterized_; }
    std::uint64_t uploads() const { return uploads_; }  // glTexSubImage2D calls in total
    size_t pages() const { return pages_.size(); }
    size_t glyphs() const { return glyphs_.size(); }

  private:
    struct Key {
        const FontFace* face;
        std::uint32_t glyph;
        std::int32_t size;  // 26.6
        int subpixel;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>{}(k.face) ^ (static_cast<size_t>(k.glyph) * 0x9E3779B1u) ^
                   (static_cast<size_t>(k.size) << 40) ^ (static_cast<size_t>(k.subpixel) << 60);
        }
    };
    struct Page {
        Texture texture;
        int size = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        std::vector<std::uint8_t> pixels;   // size * size coverage, the texture's rows
        int dirtyTop = 0, dirtyBottom = 0;  // rows [top, bottom) not uploaded yet
    };
    bool Place(Page& page, int w, int h, int& x, int& y);
    Page& NewPage(int minSize);

    int pageSize_;
    std::vector<Page> pages_;
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
    std::uint64_t rasterized_ = 0;
    std::uint64_t uploads_ = 0;
};

}  // namespace gfx
