#pragma once
// Fonts: faces found through fontconfig, opened with FreeType (rasterising) and HarfBuzz
// (shaping, kerning) when it is built in. One FontLibrary serves a process; it needs no GL.
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace gfx {

// A glyph's coverage bitmap; left/top place it relative to the pen on the baseline
// (top is the distance from the baseline up to the first row), in raster pixels.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<std::uint8_t> coverage;  // width * height bytes, top row first
};

// One bitmap of the glyph atlas: a face's glyph at a raster size (pixels per em), shifted
// right by subpixel quarters of a pixel.
class FontFace;
struct GlyphRasterKey {
    const FontFace* face = nullptr;
    std::uint32_t glyph = 0;
    float rasterSize = 0;
    int subpixel = 0;
};

struct ShapedGlyph {
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0;  // index of the first character this glyph stands for
    float advance = 0;          // pixels at the shaping size
    float xOffset = 0;
    float yOffset = 0;
};

class FontFace {
  public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    int index() const { return index_; }
    const std::string& family() const { return family_; }
    // Drawn bolder with FT_Outline_Embolden because no bold face was found.
    bool syntheticBold() const { return syntheticBold_; }

    bool HasGlyph(char32_t c) const;
    std::uint32_t GlyphIndex(char32_t c) const;
    // Line metrics at a pixel size: ascender (up, positive), descender (down, negative) and
    // the font's line gap.
    float Ascender(float pixelSize) const;
    float Descender(float pixelSize) const;
    float LineGap(float pixelSize) const;
    // Shapes text[begin, end) (one run of this face) at a pixel size. Clusters are indices
    // into `text`.
    void Shape(const std::u32string& text, size_t begin, size_t end, float pixelSize,
               std::vector<ShapedGlyph>& out) const;
    // Rasterises one glyph at a pixel size (FreeType, light hinting, 8-bit coverage), moved
    // right by `shiftX` pixels (a fraction of one, for subpixel positioning).
    GlyphBitmap Rasterize(std::uint32_t glyph, float pixelSize, float shiftX = 0) const;

  private:
    friend class FontLibrary;
    FontFace() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string family_;
    int index_ = 0;
    bool syntheticBold_ = false;
};

// The face chain of a style: the primary face and the fallbacks fontconfig sorts after it.
class FontLibrary {
  public:
    // The families asked for first; fontconfig's own sorting follows.
    static constexpr const char* kPrimaryFamily = "Noto Sans CJK SC";

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The primary face for regular or bold text; null when no font at all is installed.
    const FontFace* Primary(bool bold);
    // The face that draws `c`: the primary face if it has the glyph, else the first fallback
    // that does, else the primary face (which then draws its missing-glyph box).
    const FontFace* FaceFor(char32_t c, bool bold);
    // The icon font (Material Icons); null when it is not installed.
    const FontFace* Icons();

    // Does now what first use would otherwise do during the first frame: fontconfig's
    // configuration and font list, the regular and bold face chains, the icon font, and a
    // first shaping and rasterising pass with each primary face (HarfBuzz loads its layout
    // tables, FreeType's auto-hinter its per-script metrics). Meant for a worker thread at
    // start-up, in parallel with opening the window: nothing else may use the library until
    // it returns (join first; see LoadFontsAsync).
    void Preload();

    // Opens a face from a file (tests and explicit font choices).
    std::unique_ptr<FontFace> Open(const std::string& path, int index, bool syntheticBold = false);

  private:
    struct Candidate {
        std::string path;
        int index = 0;
        void* charset = nullptr;  // FcCharSet*, owned
        std::unique_ptr<FontFace> face;
        bool failed = false;
    };
    struct Chain {
        bool resolved = false;
        std::unique_ptr<FontFace> primary;
        std::vector<Candidate> fallbacks;
    };
    void Resolve(Chain& chain, bool bold);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Chain chains_[2];
    bool iconsResolved_ = false;
    std::unique_ptr<FontFace> icons_;
};

// A font library preloading on a thread of its own; get() waits for it.
std::shared_future<std::shared_ptr<FontLibrary>> LoadFontsAsync();

}  // namespace gfx
