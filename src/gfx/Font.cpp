/*
 * Finds fonts through fontconfig, opens them with FreeType and turns text into positioned glyphs
 * and coverage bitmaps. FontLibrary resolves a face chain per style on first use: Primary triggers
 * Resolve, FaceFor walks the fallbacks and opens them only when a character needs them. Callers
 * shape a run with the face they got, then rasterise the resulting glyph ids with that same face.
 * FreeType state is shared and changes even in const methods, so a library and its faces belong to
 * one thread at a time. Faces must be gone before the library is.
 */
#include "gfx/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#ifdef VINTORELK_GFX_HARFBUZZ
#include <hb.h>
#endif

#include <cmath>
#include <filesystem>

#include "gfx/StartupTrace.h"
#include "platform/Log.h"

namespace gfx {

namespace {

constexpr const char* kIconFamily = "Material Icons";
constexpr const char* kIconFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
// Asked for after the primary family, before fontconfig's own order.
constexpr const char* kFallbackFamilies[] = {
    "Noto Sans CJK", "Source Han Sans SC", "WenQuanYi Micro Hei", "Droid Sans Fallback",
    "Noto Sans",     "DejaVu Sans",        "sans-serif"};

// FreeType counts pixels in 64ths. 13.3 px becomes lround(851.2) = 851, which is 13.297 px.
FT_F26Dot6 To26Dot6(float px) {
    return static_cast<FT_F26Dot6>(std::lround(px * 64.0f));
}

// Outline growth for synthetic bold, in 26.6 units.
FT_Pos EmboldenStrength(float px) {
    // A 24th of the em: at 24 px the growth is 64 units, one pixel; at 16 px it is 43 units, about
    // 0.67 px.
    return static_cast<FT_Pos>(std::lround(px * 64.0f / 24.0f));
}

}  // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
#ifdef VINTORELK_GFX_HARFBUZZ
    // Built by Open from the same file and index as `face`, so the glyph ids shaping yields are
    // valid for FreeType too.
    hb_font_t* hb = nullptr;
#endif
    // The size the face is set to, in 26.6; setting it again is skipped (FreeType
    // recomputes the size's metrics and hinting data on every call).
    mutable FT_F26Dot6 size = -1;
    // Must run before any FreeType call whose result depends on the size, since one face serves
    // all sizes. The initial -1 makes the first call go through.
    float SetSize(float px) const {
        const FT_F26Dot6 want = To26Dot6(px);
        if (want != size) {
            // At 72 dpi a point equals a pixel, so the size in points is the size in pixels. The
            // width of 0 means "same as the height".
            FT_Set_Char_Size(face, 0, want, 72, 72);
            size = want;
        }
        return px;
    }
    ~Impl() {
#ifdef VINTORELK_GFX_HARFBUZZ
        if (hb) hb_font_destroy(hb);
#endif
        if (face) FT_Done_Face(face);
    }
};

FontFace::~FontFace() = default;

bool FontFace::HasGlyph(char32_t c) const {
    return GlyphIndex(c) != 0;
}

// Returns 0, the missing-glyph box, for a character the face does not map; HasGlyph relies on
// that.
std::uint32_t FontFace::GlyphIndex(char32_t c) const {
    return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(c));
}

// Scales font units directly, so the result is unrounded and does not depend on SetSize. An
// ascender of 880 in a 1000-unit em gives 14.08 at 16 px.
float FontFace::Ascender(float px) const {
    return static_cast<float>(impl_->face->ascender) * px /
           static_cast<float>(impl_->face->units_per_EM);
}
float FontFace::Descender(float px) const {
    return static_cast<float>(impl_->face->descender) * px /
           static_cast<float>(impl_->face->units_per_EM);
}
// The descender is negative, so subtracting it adds its depth. With height 1200, ascender 900 and
// descender -200 the gap is 100 units, or 2 px at 20 px in a 1000-unit em. A negative gap counts
// as none.
float FontFace::LineGap(float px) const {
    FT_Face f = impl_->face;
    float gap = static_cast<float>(f->height - (f->ascender - f->descender));
    return std::max(0.0f, gap) * px / static_cast<float>(f->units_per_EM);
}

// Appends to `out` without clearing it, so several runs can be collected in one vector. An empty
// range adds nothing.
void FontFace::Shape(const std::u32string& text, size_t begin, size_t end, float px,
                     std::vector<ShapedGlyph>& out) const {
    if (end <= begin) return;
    // Emboldening widens the outline, so each advance grows by the same amount; otherwise bold
    // glyphs would crowd each other.
    float extra = syntheticBold_ ? static_cast<float>(EmboldenStrength(px)) / 64.0f : 0.0f;
#ifdef VINTORELK_GFX_HARFBUZZ
    hb_buffer_t* buf = hb_buffer_create();
    // The whole text goes in with the run marked as a range: HarfBuzz sees the neighbouring
    // characters as context, and clusters come out as indices into `text`, not into the run.
    hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(text.data()),
                        static_cast<int>(text.size()), static_cast<unsigned>(begin),
                        static_cast<int>(end - begin));
    hb_buffer_guess_segment_properties(buf);
    // The guess supplies script and language; its direction is then overridden, so glyphs come out
    // left to right for any script.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    int scale = static_cast<int>(To26Dot6(px));
    // One hb font serves all sizes, so the scale is set on each call. Being in 26.6 units, it
    // makes the positions below 64ths of a pixel.
    hb_font_set_scale(impl_->hb, scale, scale);
    hb_shape(impl_->hb, buf, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    for (unsigned i = 0; i < count; ++i) {
        out.push_back({info[i].codepoint, info[i].cluster,
                       static_cast<float>(pos[i].x_advance) / 64.0f + extra,
                       static_cast<float>(pos[i].x_offset) / 64.0f,
                       static_cast<float>(pos[i].y_offset) / 64.0f});
    }
    hb_buffer_destroy(buf);
#else
    // The advances and kerning read below are scaled to the size the face is set to.
    impl_->SetSize(px);
    FT_UInt previous = 0;
    bool kerning = FT_HAS_KERNING(impl_->face);
    for (size_t i = begin; i < end; ++i) {
        FT_UInt g = FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(text[i]));
        FT_Fixed advance = 0;
        FT_Get_Advance(impl_->face, g, FT_LOAD_NO_HINTING, &advance);
        // Kerning moves this glyph by changing the advance of the one before: k.x = -32 pulls it
        // half a pixel closer. `previous` starts at 0, so the last glyph of an earlier run in
        // `out` is left alone.
        if (kerning && previous && g && !out.empty()) {
            FT_Vector k{};
            if (FT_Get_Kerning(impl_->face, previous, g, FT_KERNING_UNFITTED, &k) == 0)
                out.back().advance += static_cast<float>(k.x) / 64.0f;
        }
        // This advance is in 16.16 fixed point, unlike the 26.6 kerning, hence the different
        // divisor.
        out.push_back({g, static_cast<std::uint32_t>(i),
                       static_cast<float>(advance) / 65536.0f + extra, 0, 0});
        previous = g;
    }
#endif
}

// Works on the face's single glyph slot in a fixed order: load and hint, embolden, shift, render.
// A glyph that fails to load or render gives an empty bitmap.
GlyphBitmap FontFace::Rasterize(std::uint32_t glyph, float px, float shiftX) const {
    GlyphBitmap bitmap;
    impl_->SetSize(px);
    FT_Face f = impl_->face;
    if (FT_Load_Glyph(f, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return bitmap;
    if (syntheticBold_ && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&f->glyph->outline, EmboldenStrength(px));
    // Shifted after hinting, so the hinter cannot undo the fraction. A shift of 0.25 px is 16
    // units.
    if (shiftX != 0 && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Translate(&f->glyph->outline, static_cast<FT_Pos>(std::lround(shiftX * 64)), 0);
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return bitmap;
    const FT_Bitmap& b = f->glyph->bitmap;
    bitmap.width = static_cast<int>(b.width);
    bitmap.height = static_cast<int>(b.rows);
    bitmap.left = f->glyph->bitmap_left;
    bitmap.top = f->glyph->bitmap_top;
    bitmap.coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        // FreeType's rows may be longer than the width, so rows are found by pitch and packed
        // tightly. The copy is needed because the next load reuses the slot.
        const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
        std::copy_n(row, bitmap.width,
                    bitmap.coverage.data() + static_cast<size_t>(y) * bitmap.width);
    }
    return bitmap;
}

struct FontLibrary::Impl {
    FT_Library ft = nullptr;
    FcConfig* fc = nullptr;
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->ft) != 0) {
        platform::Log::Error("gfx: FreeType did not start");
        impl_->ft = nullptr;
    }
    // A configuration of the library's own, released in the destructor. Without it Resolve finds
    // nothing, and Icons has only its fixed path.
    impl_->fc = FcInitLoadConfigAndFonts();
}

// Faces are released by hand because members are destroyed after this body, when FT_Done_FreeType
// would already have freed the faces under them. The charsets are raw pointers, which Candidate
// does not release itself.
FontLibrary::~FontLibrary() {
    for (auto& chain : chains_) {
        for (auto& c : chain.fallbacks)
            if (c.charset) FcCharSetDestroy(static_cast<FcCharSet*>(c.charset));
        chain.fallbacks.clear();
        chain.primary.reset();
    }
    icons_.reset();
    if (impl_->fc) FcConfigDestroy(impl_->fc);
    if (impl_->ft) FT_Done_FreeType(impl_->ft);
}

// Returns null when FreeType did not start, the file cannot be opened or the font has only fixed
// sizes. On an early return the half-built face cleans up through Impl.
std::unique_ptr<FontFace> FontLibrary::Open(const std::string& path, int index,
                                            bool syntheticBold) {
    if (!impl_->ft) return nullptr;
    std::unique_ptr<FontFace> face(new FontFace());
    face->impl_ = std::make_unique<FontFace::Impl>();
    if (FT_New_Face(impl_->ft, path.c_str(), index, &face->impl_->face) != 0) {
        platform::Log::Warning("gfx: cannot open font " + path);
        return nullptr;
    }
    FT_Face f = face->impl_->face;
    if (!FT_IS_SCALABLE(f)) {
        platform::Log::Warning("gfx: font is not scalable: " + path);
        return nullptr;
    }
    FT_Select_Charmap(f, FT_ENCODING_UNICODE);
    face->path_ = path;
    face->index_ = index;
    face->family_ = f->family_name ? f->family_name : "";
    face->syntheticBold_ = syntheticBold;
#ifdef VINTORELK_GFX_HARFBUZZ
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    face->impl_->hb = hb_font_create(hbFace);
    // The font holds a reference to the face and the face one to the blob, so the local references
    // can go.
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
#endif
    return face;
}

void FontLibrary::Resolve(Chain& chain, bool bold) {
    // Set before the work, so a style without fonts is not searched for again on every call.
    chain.resolved = true;
    if (!impl_->fc) return;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kPrimaryFamily));
    for (const char* family : kFallbackFamilies)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's rules and the defaults must be applied before matching or sorting, as
    // fontconfig expects.
    FcConfigSubstitute(impl_->fc, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(impl_->fc, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // Fontconfig returns the closest font, perhaps a regular one for a bold request; that
            // one is then thickened.
            bool synthetic = bold && weight < FC_WEIGHT_DEMIBOLD;
            chain.primary = Open(reinterpret_cast<const char*>(file), index, synthetic);
            if (chain.primary)
                platform::Log::Info(std::string("gfx: ") + (bold ? "bold" : "regular") +
                                    " text font " + chain.primary->family() + " (" +
                                    chain.primary->path() + ")" +
                                    (synthetic ? ", emboldened" : ""));
        }
        FcPatternDestroy(match);
    }
    // Trimming (FcTrue) leaves out fonts that add no characters to those sorted before them.
    FcFontSet* set = FcFontSort(impl_->fc, pattern, FcTrue, nullptr, &result);
    if (set) {
        for (int i = 0; i < set->nfont && chain.fallbacks.size() < 64; ++i) {
            FcChar8* file = nullptr;
            FcCharSet* charset = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch)
                continue;
            Candidate c;
            c.path = reinterpret_cast<const char*>(file);
            c.index = index;
            if (chain.primary && c.path == chain.primary->path() &&
                c.index == chain.primary->index())
                continue;
            // The charset belongs to the font set destroyed below, so the candidate takes a
            // reference of its own.
            c.charset = FcCharSetCopy(charset);
            chain.fallbacks.push_back(std::move(c));
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    // If the best match could not be opened, the first fallback stands in for it.
    if (!chain.primary && !chain.fallbacks.empty()) {
        Candidate& c = chain.fallbacks.front();
        chain.primary = Open(c.path, c.index, bold);
    }
    if (!chain.primary) platform::Log::Error("gfx: no scalable font found through fontconfig");
}

const FontFace* FontLibrary::Primary(bool bold) {
    Chain& chain = chains_[bold ? 1 : 0];
    if (!chain.resolved) Resolve(chain, bold);
    return chain.primary.get();
}

// Control characters below 0x20 stay with the primary face and never start a search.
const FontFace* FontLibrary::FaceFor(char32_t c, bool bold) {
    const FontFace* primary = Primary(bold);
    if (!primary || primary->HasGlyph(c) || c < 0x20) return primary;
    Chain& chain = chains_[bold ? 1 : 0];
    for (auto& candidate : chain.fallbacks) {
        if (candidate.failed) continue;
        // The charset answers without opening the file, so a fallback is opened only once a
        // character needs it.
        if (!FcCharSetHasChar(static_cast<FcCharSet*>(candidate.charset), c)) continue;
        if (!candidate.face) {
            candidate.face = Open(candidate.path, candidate.index, false);
            if (!candidate.face) {
                // Remembered, so an unreadable file is tried and logged once, not for each
                // character.
                candidate.failed = true;
                continue;
            }
        }
        // The face's own character map has the last word; if it lacks the character, the search
        // goes on.
        if (candidate.face->HasGlyph(c)) return candidate.face.get();
    }
    return primary;
}

void FontLibrary::Preload() {
    StartupTrace::Mark("fonts: preloading");
    // Latin and CJK text, the two scripts the showroom's labels use.
    const std::u32string sample = U"Ag 0 \u6750\u6599";
    for (bool bold : {false, true}) {
        const FontFace* face = Primary(bold);
        if (!face) continue;
        // The glyphs and bitmaps are thrown away; what remains is what the libraries cached while
        // making them.
        std::vector<ShapedGlyph> shaped;
        face->Shape(sample, 0, sample.size(), 16, shaped);
        for (const ShapedGlyph& g : shaped) face->Rasterize(g.glyph, 16);
    }
    if (const FontFace* icons = Icons()) icons->Rasterize(icons->GlyphIndex(0xE88A), 24);
    StartupTrace::Mark("fonts: ready");
}

std::shared_future<std::shared_ptr<FontLibrary>> LoadFontsAsync() {
    // The async policy forces a real thread. The last copy of such a future waits for the task
    // when destroyed, so dropping it early blocks.
    return std::async(std::launch::async,
                      [] {
                          auto fonts = std::make_shared<FontLibrary>();
                          fonts->Preload();
                          return fonts;
                      })
        .share();
}

// Resolved once; a miss is remembered too, so the search and its warning do not repeat.
const FontFace* FontLibrary::Icons() {
    if (iconsResolved_) return icons_.get();
    iconsResolved_ = true;
    if (impl_->fc) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kIconFamily));
        FcConfigSubstitute(impl_->fc, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(impl_->fc, pattern, &result);
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // FcFontMatch offers some font even when the family is absent, so the name is compared: a
        // text font would show wrong glyphs for icon codes.
        if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(family)) == kIconFamily &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            icons_ = Open(reinterpret_cast<const char*>(file), index);
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    std::error_code ec;
    // The error_code overload reports a failed check as "not there" instead of throwing.
    if (!icons_ && std::filesystem::exists(kIconFile, ec)) icons_ = Open(kIconFile, 0);
    if (!icons_) platform::Log::Warning("gfx: icon font Material Icons not found");
    return icons_.get();
}

}  // namespace gfx
