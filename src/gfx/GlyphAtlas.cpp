/*
 * Packs glyph bitmaps into texture pages and remembers where each one lies. Get looks a glyph up;
 * on a miss it takes a bitmap made ahead by PrepareGlyphs or rasterises one, copies it into the
 * page's pixels in memory and marks the rows dirty. Upload then sends those rows to the texture,
 * so it must run after the Gets and before drawing. Prepared bitmaps sit in one process-wide store
 * behind a mutex, while the atlas itself has no lock and needs the GL context.
 */
#include "gfx/GlyphAtlas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "gfx/GL.h"

namespace gfx {

using namespace gl;

namespace {
constexpr int kPadding = 1;  // empty texels around each glyph so linear filtering stays clean

// The atlas's own rounding of a key: 26.6 raster size, phase within the steps.
struct PreparedKey {
    const FontFace* face;
    std::uint32_t glyph;
    std::int32_t size;
    int subpixel;
    bool operator<(const PreparedKey& o) const {
        return std::tie(face, glyph, size, subpixel) <
               std::tie(o.face, o.glyph, o.size, o.subpixel);
    }
};

PreparedKey Normalised(const FontFace* face, std::uint32_t glyph, float rasterSize, int subpixel) {
    // Preparing and looking up must round alike or they would never meet. 13.3 px becomes 851, so
    // sizes that round to the same 64th share a bitmap; a phase out of range is clamped.
    return {face, glyph, static_cast<std::int32_t>(std::lround(rasterSize * 64.0f)),
            std::clamp(subpixel, 0, GlyphAtlas::kSubpixelSteps - 1)};
}

GlyphBitmap RasterizeKey(const PreparedKey& k) {
    return k.face ? k.face->Rasterize(k.glyph, static_cast<float>(k.size) / 64.0f,
                                      static_cast<float>(k.subpixel) / GlyphAtlas::kSubpixelSteps)
                  : GlyphBitmap{};
}

struct PreparedGlyphs {
    std::mutex mutex;
    std::map<PreparedKey, GlyphBitmap> bitmaps;
    // Lets TakePrepared skip the lock while nothing is waiting. It is written under the mutex.
    std::atomic<bool> any{false};
};

PreparedGlyphs& Prepared() {
    static PreparedGlyphs prepared;
    return prepared;
}

bool TakePrepared(const PreparedKey& key, GlyphBitmap& out) {
    PreparedGlyphs& p = Prepared();
    if (!p.any) return false;
    std::lock_guard lock(p.mutex);
    auto it = p.bitmaps.find(key);
    if (it == p.bitmaps.end()) return false;
    // Moved out and erased: a prepared bitmap serves one miss, after which the atlas has its own
    // copy.
    out = std::move(it->second);
    p.bitmaps.erase(it);
    p.any = !p.bitmaps.empty();
    return true;
}
}  // namespace

size_t PrepareGlyphs(const std::vector<GlyphRasterKey>& keys) {
    std::map<PreparedKey, GlyphBitmap> made;
    for (const GlyphRasterKey& k : keys) {
        const PreparedKey key = Normalised(k.face, k.glyph, k.rasterSize, k.subpixel);
        // Rasterised before the lock is taken, so a Get on another thread does not wait for it.
        if (!made.count(key)) made.emplace(key, RasterizeKey(key));
    }
    const size_t count = made.size();
    PreparedGlyphs& p = Prepared();
    std::lock_guard lock(p.mutex);
    // Keys already waiting keep their bitmap; the new duplicate is dropped with `made`.
    p.bitmaps.merge(made);
    p.any = !p.bitmaps.empty();
    return count;
}

size_t DropPreparedGlyphs() {
    std::map<PreparedKey, GlyphBitmap> dropped;
    PreparedGlyphs& p = Prepared();
    // Declared after `dropped`, so the lock is released before the bitmaps are freed.
    std::lock_guard lock(p.mutex);
    dropped.swap(p.bitmaps);
    p.any = false;
    return dropped.size();
}

GlyphAtlas::~GlyphAtlas() {
    Clear();
}

// Entries carry their page's texture, so they must go together with the pages.
void GlyphAtlas::Clear() {
    for (auto& p : pages_) DeleteTexture(p.texture);
    pages_.clear();
    glyphs_.clear();
}

GlyphAtlas::Page& GlyphAtlas::NewPage(int minSize) {
    Page page;
    // Doubled until an oversized glyph fits: from 512, a minSize of 1500 gives 2048.
    page.size = pageSize_;
    while (page.size < minSize) page.size *= 2;
    page.texture.width = page.texture.height = page.size;
    page.texture.coverage = true;
    page.pixels.assign(static_cast<size_t>(page.size) * page.size, 0);
    // Storage only: the rows glyphs use (with their padding) go up as they fill, and no
    // other texel is ever sampled.
    glGenTextures(1, &page.texture.id);
    glBindTexture(GL_TEXTURE_2D, page.texture.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, page.size, page.size, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    pages_.push_back(std::move(page));
    return pages_.back();
}

bool GlyphAtlas::pendingUpload() const {
    return std::any_of(pages_.begin(), pages_.end(),
                       [](const Page& p) { return p.dirtyTop < p.dirtyBottom; });
}

int GlyphAtlas::Upload() {
    int calls = 0;
    for (Page& p : pages_) {
        if (p.dirtyTop >= p.dirtyBottom) continue;
        glBindTexture(GL_TEXTURE_2D, p.texture.id);
        // Rows are packed without gaps; OpenGL's default alignment of 4 would misread a page size
        // that is no multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, p.dirtyTop, p.size, p.dirtyBottom - p.dirtyTop, GL_RED,
                        GL_UNSIGNED_BYTE,
                        p.pixels.data() + static_cast<size_t>(p.dirtyTop) * p.size);
        p.dirtyTop = p.dirtyBottom = 0;
        ++calls;
    }
    uploads_ += static_cast<std::uint64_t>(calls);
    return calls;
}

// Fills shelves from left to right, with padding on the left and top of each glyph. From an empty
// page a 30x20 glyph lands at (1, 1) and moves shelfX to 31, so the next one starts at x = 32.
bool GlyphAtlas::Place(Page& page, int w, int h, int& x, int& y) {
    int pw = w + kPadding, ph = h + kPadding;
    if (page.shelfX + pw > page.size) {  // next shelf
        page.shelfY += page.shelfHeight;
        page.shelfX = 0;
        page.shelfHeight = 0;
    }
    if (page.shelfY + ph > page.size || pw > page.size) return false;
    x = page.shelfX + kPadding;
    y = page.shelfY + kPadding;
    page.shelfX += pw;
    page.shelfHeight = std::max(page.shelfHeight, ph);
    return true;
}

const AtlasGlyph& GlyphAtlas::Get(const FontFace* face, std::uint32_t glyph, float rasterSize,
                                  int subpixel) {
    const PreparedKey k = Normalised(face, glyph, rasterSize, subpixel);
    Key key{k.face, k.glyph, k.size, k.subpixel};
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    // Counts every miss, including those a prepared bitmap serves.
    ++rasterized_;
    AtlasGlyph entry;
    GlyphBitmap bitmap;
    if (!TakePrepared(k, bitmap)) bitmap = RasterizeKey(k);
    entry.width = bitmap.width;
    entry.height = bitmap.height;
    entry.left = bitmap.left;
    entry.top = bitmap.top;
    // A glyph without pixels, such as a space, is still remembered, but takes no room in a page.
    if (bitmap.width > 0 && bitmap.height > 0) {
        int x = 0, y = 0;
        // Only the newest page is tried; gaps left in older ones stay unused.
        Page* page = pages_.empty() ? nullptr : &pages_.back();
        if (!page || !Place(*page, bitmap.width, bitmap.height, x, y)) {
            page = &NewPage(std::max(bitmap.width, bitmap.height) + 2 * kPadding);
            // Cannot fail: the page was sized for this glyph and its padding.
            Place(*page, bitmap.width, bitmap.height, x, y);
        }
        for (int row = 0; row < bitmap.height; ++row)
            std::copy_n(bitmap.coverage.data() + static_cast<size_t>(row) * bitmap.width,
                        bitmap.width,
                        page->pixels.data() + static_cast<size_t>(y + row) * page->size + x);
        // The padding rows too: linear filtering reads one texel past the glyph's edge.
        const int top = std::max(0, y - kPadding);
        const int bottom = std::min(page->size, y + bitmap.height + kPadding);
        // An empty range is replaced, not widened, or its 0 would pull in every row from the top.
        if (page->dirtyTop >= page->dirtyBottom) {
            page->dirtyTop = top;
            page->dirtyBottom = bottom;
        } else {
            page->dirtyTop = std::min(page->dirtyTop, top);
            page->dirtyBottom = std::max(page->dirtyBottom, bottom);
        }
        float s = static_cast<float>(page->size);
        entry.page = page->texture;
        // The coordinates leave out the padding: x = 1 and width 30 in a 512 page span 1/512 to
        // 31/512.
        entry.u0 = static_cast<float>(x) / s;
        entry.v0 = static_cast<float>(y) / s;
        entry.u1 = static_cast<float>(x + bitmap.width) / s;
        entry.v1 = static_cast<float>(y + bitmap.height) / s;
    }
    return glyphs_.emplace(key, entry).first->second;
}

}  // namespace gfx
