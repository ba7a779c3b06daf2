/*
 * Paints procedural RGB textures and small tiles, recolours and shrinks images, and encodes them
 * as JPEG or PNG. RenderTexture seeds one generator from the family and the seed, draws a palette
 * and layout numbers from it, then colours each pixel from layered noise, cell distances and
 * periodic functions. Its colours are doubles with a nominal range of 0 to 1 until they are
 * clamped and stored as three bytes per pixel. The order of the random draws is part of the
 * result: an added or moved draw changes the pictures that existing seeds give.
 */
#include "Image.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// The pixel loops only touch buffers owned by the calling thread.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CD_NO_TSAN __attribute__((no_sanitize("thread")))
#endif
#endif
#if !defined(CD_NO_TSAN) && defined(__SANITIZE_THREAD__)
// GCC announces the thread sanitizer with a macro, while Clang answers through __has_feature. That
// test is nested above because a compiler without __has_feature could not parse it in a combined
// condition.
#define CD_NO_TSAN __attribute__((no_sanitize_thread))
#endif
#ifndef CD_NO_TSAN
#define CD_NO_TSAN
#endif

namespace catalog_demo {

// ---------------------------------------------------------------- encoders

std::string EncodeJpeg(const Image& image, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes the library allocate the output itself and enlarge it as
    // needed; the caller has to free it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    // The input layout has to be set before jpeg_set_defaults, which picks the colour space of the
    // file from it.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Comes after jpeg_set_defaults, which would put the default method back. This one trades some
    // accuracy for speed.
    cinfo.dct_method = JDCT_IFAST;
    jpeg_start_compress(&cinfo, TRUE);
    // The library advances next_scanline itself with each row written. The cast to size_t keeps
    // the byte offset of a large image from overflowing int.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            &image.rgb[static_cast<size_t>(cinfo.next_scanline) * image.width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress has flushed the last bytes.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

// Called by libpng for each piece of output; the I/O pointer is the string that EncodePng
// registered.
static void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

std::string EncodePng(const Image& image) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The error handlers are left at their defaults, so a libpng error jumps back here with a
    // nonzero value. The structures are freed before the exception leaves the function.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png encoding failed");
    }
    png_set_write_fn(png, &out, PngWrite, nullptr);
    // A low zlib level: faster encoding in exchange for somewhat larger files.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png,
                      const_cast<png_bytep>(&image.rgb[static_cast<size_t>(y) * image.width * 3]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---------------------------------------------------------------- noise

namespace {

// A SplitMix64 generator: the state moves by a fixed step and the output is a scrambled copy of
// it. The same seed gives the same sequence.
struct Rng {
    uint64_t s;
    // The seed is spread over the 64 bits first, so neighbouring seeds do not start from
    // neighbouring states. Unsigned overflow wraps, which the scheme relies on.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd. The
    // result can be 0 but stays below 1.
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double a, double b) { return a + (b - a) * Uniform(); }
};

struct Rgb {
    double r, g, b;
};

// Linear blend: t = 0 gives the first colour and t = 1 the second. t is not clamped here, so
// callers do that where their factor can leave the range.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}
// Takes red from the high byte: 0x1F4E79 becomes 31/255, 78/255 and 121/255, about 0.12, 0.31 and
// 0.47.
Rgb Hex(uint32_t v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// Maps a lattice point and a seed to a fixed pseudo-random number, so noise needs no table.
// Negative coordinates wrap to unsigned values and work the same way.
inline uint32_t Hash2(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
inline double Hash01(int x, int y, uint32_t seed) {
    // Uses the low 24 bits divided by their largest value, so both 0 and 1 can occur.
    return (Hash2(x, y, seed) & 0xFFFFFF) / 16777215.0;
}

inline double Smooth(double t) {
    // The quintic fade 6t^5 - 15t^4 + 10t^3. Its slope is 0 at both ends, which hides the lattice
    // lines; 0.5 maps to 0.5.
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// Gradient (Perlin) noise in [-1, 1].
CD_NO_TSAN double Perlin(double x, double y, uint32_t seed) {
    // Floor rather than a plain cast, which would round negative coordinates towards zero and make
    // two cells share one index.
    const int xi = static_cast<int>(std::floor(x));
    const int yi = static_cast<int>(std::floor(y));
    const double xf = x - xi;
    const double yf = y - yi;
    auto grad = [seed](int ix, int iy, double dx, double dy) {
        // Three hash bits choose one of eight directions of about equal length. The value is the
        // dot product with the offset from that corner, so the noise is 0 at lattice points
        // themselves.
        const uint32_t h = Hash2(ix, iy, seed) & 7;
        static const double gx[8] = {1, -1, 0, 0, 0.7071, -0.7071, 0.7071, -0.7071};
        static const double gy[8] = {0, 0, 1, -1, 0.7071, 0.7071, -0.7071, -0.7071};
        return gx[h] * dx + gy[h] * dy;
    };
    const double n00 = grad(xi, yi, xf, yf);
    const double n10 = grad(xi + 1, yi, xf - 1, yf);
    const double n01 = grad(xi, yi + 1, xf, yf - 1);
    const double n11 = grad(xi + 1, yi + 1, xf - 1, yf - 1);
    const double u = Smooth(xf);
    const double v = Smooth(yf);
    // Blends the two lower-index corners along x, then the other two, then both results along y.
    // The last factor stretches the result towards the full range.
    const double a = n00 + (n10 - n00) * u;
    const double b = n01 + (n11 - n01) * u;
    return (a + (b - a) * v) * 1.41;
}

CD_NO_TSAN double Fbm(double x, double y, uint32_t seed, int octaves = 4) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Perlin(x, y, seed + i * 131u);
        norm += amp;
        // The uneven factor and the shift keep the lattice points of the octaves, where the noise
        // is 0, from lining up.
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 9.7;
        amp *= 0.5;
    }
    return sum / norm;
}

CD_NO_TSAN double Turbulence(double x, double y, uint32_t seed, int octaves = 5) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // The absolute value folds the noise at zero, which leaves sharp creases and a result that
        // is not negative. Marble uses these creases to bend its veins.
        sum += amp * std::fabs(Perlin(x, y, seed + i * 71u));
        norm += amp;
        x *= 2.0;
        y *= 2.0;
        amp *= 0.5;
    }
    return sum / norm;
}

// Distances to the nearest and second-nearest jittered cell points, and the nearest cell's hash.
struct Cell {
    double f1, f2;
    uint32_t id;
};
CD_NO_TSAN Cell Worley(double x, double y, uint32_t seed, double jitter = 0.9) {
    const int xi = static_cast<int>(std::floor(x));
    const int yi = static_cast<int>(std::floor(y));
    // Larger than any distance the search can meet: with a jitter of at most 1, a point in the
    // neighbouring cells is less than 3 away.
    Cell c{9, 9, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = xi + dx, cy = yi + dy;
            // Jitter moves the point around the cell centre; 0.9 allows 0.45 each way, so it stays
            // inside its own cell. That is why looking at the 3 by 3 neighbours is enough for the
            // nearest point.
            const double px = cx + 0.5 + (Hash01(cx, cy, seed) - 0.5) * jitter;
            const double py = cy + 0.5 + (Hash01(cx, cy, seed + 1) - 0.5) * jitter;
            const double d = std::hypot(px - x, py - y);
            if (d < c.f1) {
                // The old nearest distance moves to second place before it is overwritten. The
                // difference f2 - f1 falls to 0 on the border between two cells, which callers use
                // to draw creases.
                c.f2 = c.f1;
                c.f1 = d;
                c.id = Hash2(cx, cy, seed + 2);
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    }
    return c;
}

inline double Clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
// Rises from 0 at a to 1 at b with flat ends. The two edges must differ, since their distance is
// the divisor.
inline double SmoothStep(double a, double b, double v) {
    const double t = Clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}
inline double Frac(double v) {
    // Stays in [0, 1) for ordinary negative input too: -0.25 gives 0.75, so patterns repeat evenly
    // across zero.
    return v - std::floor(v);
}

// What the four colours mean depends on the family. Entries left empty are black, so a family may
// use just those that PickPalette fills for it.
struct Palette {
    Rgb a, b, c, d;
};

// Natural colour ranges per family; the seed picks within them.
Palette PickPalette(Family f, Rng& rng) {
    // Each call takes one draw: with three colours, 0.5 * 3 = 1.5 picks the second. Braced
    // initialisers run left to right, so the draws have a fixed order. Families take different
    // numbers of them, which shifts the values RenderTexture draws next.
    auto pick = [&rng](std::initializer_list<uint32_t> list) {
        return Hex(
            *(list.begin() + static_cast<size_t>(rng.Uniform() * list.size()) % list.size()));
    };
    switch (f) {
        case Family::Oak:
            return {pick({0xB98A55, 0xC79B66, 0xA8794A}), pick({0x7A5230, 0x6E4A2A}), {}, {}};
        case Family::Walnut:
            return {pick({0x6B4630, 0x5C3B28, 0x7A5138}), pick({0x2E1D14, 0x3A2518}), {}, {}};
        case Family::Maple:
            return {pick({0xE3C9A1, 0xD9BC8E, 0xEBD5B0}), pick({0xB8935F, 0xC4A070}), {}, {}};
        case Family::Marble:
            return {pick({0xF2F0EC, 0xE9E6E1, 0x2B2B2E, 0xE8DCCF}),
                    pick({0x8E8A86, 0x6F6A66, 0xC9A96E, 0xB8B0A6}),
                    pick({0xD7D3CE, 0x44444A}),
                    {}};
        case Family::Granite:
            return {pick({0x9A9591, 0x6E6A68, 0xB5A89A}), Hex(0x2A2828), Hex(0xE6E1DA),
                    pick({0xA0523C, 0x7E7A76})};
        case Family::Slate:
            return {pick({0x4A5058, 0x3D4247, 0x55524E}), Hex(0x2A2D31), Hex(0x6A7078), {}};
        case Family::Pebble:
        case Family::Nappa:
        case Family::LeatherPrint:
            return {pick({0x7B3F24, 0x2F2623, 0x8C6A4A, 0x5A1F22, 0x1F3A4D, 0xB89B7A}), {}, {}, {}};
        case Family::Linen:
        case Family::Twill:
            return {pick({0xCFC4B0, 0x8A9AA8, 0x6B7B5E, 0xB2624C, 0x3E4A61, 0xD9D2C3}), {}, {}, {}};
        case Family::Terrazzo:
            return {pick({0xE9E4DC, 0xD8D2C8, 0x9FA3A6, 0xEADBD0}), Hex(0xC0633E), Hex(0x3C5A6E),
                    Hex(0x2C2C2C)};
        case Family::Brushed:
        case Family::Mirror:
            return {pick({0xB8BCC0, 0xC9B28A, 0xB08D7A, 0x8F9296}), {}, {}, {}};
        case Family::Gloss:
        case Family::Matt:
        case Family::Pearl:
        case Family::Emboss:
            return {pick({0xB0262E, 0x1F4E79, 0x2E6B4F, 0xE3E0D8, 0x222326, 0xD98C2B, 0x7D5BA6}),
                    {},
                    {},
                    {}};
        // Families without a case of their own, such as the prints, get four colours: a ground and
        // three accents.
        default:
            return {pick({0xF3EDE2, 0x1E2A3A, 0xE8D8C4, 0x2F3B2F, 0xF6F1E9}),
                    pick({0xC2452D, 0x2E6F95, 0xD9A441, 0x6B8E5A, 0x8E3B5C}),
                    pick({0x1E2A3A, 0xE3B23C, 0x4E7D8C, 0xB34A3C}),
                    pick({0x8FB3A6, 0xF2C6B4, 0x5B5F97})};
    }
}

}  // namespace

// ---------------------------------------------------------------- textures

CD_NO_TSAN Image RenderTexture(Family f, uint64_t seed, int size, double zoom) {
    // The family is mixed into the seed, so one seed gives unrelated layouts in different
    // families.
    Rng rng(seed * 7919 + static_cast<uint64_t>(f));
    const Palette pal = PickPalette(f, rng);
    const uint32_t s = static_cast<uint32_t>(rng.Next());
    // A random origin in the noise field, so textures do not show the same region. With the small
    // tilt drawn next, it places the pattern.
    const double ox = rng.Range(0, 100), oy = rng.Range(0, 100);
    const double angle = rng.Range(-0.25, 0.25);
    const double ca = std::cos(angle), sa = std::sin(angle);
    // Three free numbers in [0, 1) that vary scale, density or position; each family reads them in
    // its own way.
    const double p1 = rng.Uniform(), p2 = rng.Uniform(), p3 = rng.Uniform();
    Image img(size, size);
    // Height field for the families whose relief is lit.
    const bool lit = f == Family::Pebble || f == Family::Nappa || f == Family::Emboss;
    std::vector<float> height;
    // One extra row and column, so the slope at the last pixel still has a neighbour to subtract.
    if (lit) height.resize(static_cast<size_t>(size + 1) * (size + 1));

    auto heightAt = [&](double u, double v) -> double {
        switch (f) {
            case Family::Pebble: {
                // Between 14 and 22 cells per unit, with u bent by noise so the borders are less
                // regular.
                const double w = 14 + p1 * 8;
                Cell c = Worley(u * w + Fbm(u * 6, v * 6, s) * 0.35, v * w, s);
                // The height is 0 on the cell borders and rises to a plateau where f2 - f1 reaches
                // 0.35, which gives rounded grains between creases. A little fine noise roughens
                // them.
                return SmoothStep(0.0, 0.35, c.f2 - c.f1) * 0.8 +
                       Fbm(u * 60, v * 60, s + 5, 3) * 0.08;
            }
            case Family::Nappa: {
                Cell c = Worley(u * 45, v * 45, s);
                return SmoothStep(0.0, 0.25, c.f2 - c.f1) * 0.25 +
                       Fbm(u * 8, v * 8, s + 9, 4) * 0.3;
            }
            default: {  // quilted diamonds or hexagons pressed into a smooth surface
                const double k = 6 + p2 * 4;
                // Sums and differences of the coordinates turn the grid by 45 degrees. The height
                // is 0 where either one is half way between integers and reaches its plateau 0.12
                // away, so the grooves form diamonds.
                const double a = u * k + v * k, b = u * k - v * k;
                const double fa = std::fabs(Frac(a) - 0.5), fb = std::fabs(Frac(b) - 0.5);
                const double d = std::min(fa, fb);
                return SmoothStep(0.0, 0.12, d) * 0.9 + Fbm(u * 40, v * 40, s, 3) * 0.04;
            }
        }
    };

    if (lit) {
        for (int y = 0; y <= size; ++y) {
            for (int x = 0; x <= size; ++x) {
                // The relief is sampled without the tilt; among the lit families the angle affects
                // only the mottling.
                const double u = ox + (x / static_cast<double>(size)) * zoom;
                const double v = oy + (y / static_cast<double>(size)) * zoom;
                height[static_cast<size_t>(y) * (size + 1) + x] =
                    static_cast<float>(heightAt(u, v));
            }
        }
    }

    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double nx = x / static_cast<double>(size), ny = y / static_cast<double>(size);
            const double u0 = nx * zoom, v0 = ny * zoom;
            // The tilt is applied before the origin is added, so it turns the tile around its
            // first corner. A larger zoom covers more of the pattern, while nx and ny keep the
            // position within the tile.
            const double u = ox + u0 * ca - v0 * sa, v = oy + u0 * sa + v0 * ca;
            Rgb c{0, 0, 0};
            switch (f) {
                case Family::Oak:
                case Family::Walnut:
                case Family::Maple:
                case Family::WoodPrint: {
                    // Plank grain along x: rings warped by noise, pores and fine fibres.
                    const double warp = Fbm(u * 1.2, v * 5, s) * (2.5 + p1 * 2);
                    // The fraction climbs across a ring and drops back at the next one. The noise
                    // added before it bends the rings.
                    const double rings = Frac(v * (9 + p2 * 8) + warp);
                    double t = std::pow(
                        SmoothStep(0.0, 0.7, rings) * (1 - SmoothStep(0.85, 1.0, rings)), 1.6);
                    const double fibre = Fbm(u * 3, v * 260, s + 3, 3);
                    const double pores = Fbm(u * 30, v * 400, s + 7, 2);
                    // Reduces the tone to flat printed steps: 0.6 * 4 = 2.4 is floored to 2 and
                    // gives 2/3. A full 1 gives 4/3, which the clamp in the blend takes back.
                    if (f == Family::WoodPrint) t = std::floor(t * 4) / 3.0;
                    c = Mix(pal.b, pal.a, Clamp01(t * 0.8 + 0.15 + fibre * 0.15));
                    // The noise is stretched far more along v than along u, so fibres and pores
                    // come out as long thin streaks. Pores darken the wood where their noise
                    // passes 0.35.
                    c = Scale(c, 0.9 + fibre * 0.12 - (pores > 0.35 ? 0.12 : 0) +
                                     (f == Family::WoodPrint ? 0 : 0.02));
                    break;
                }
                case Family::Marble:
                case Family::StonePrint: {
                    const double t = Turbulence(u * 2.2, v * 2.2, s, 5);
                    // Regular diagonal waves whose phase is pushed about by the turbulence, which
                    // turns straight bands into wandering veins.
                    const double veins = std::sin((u * (2 + p1 * 3) + v * (1 + p2 * 2)) * 3.14159 +
                                                  t * (7 + p3 * 5));
                    // Peaks where the sine crosses zero. The high power narrows the peak to a thin
                    // line: at 7, a distance of 0.1 from zero already leaves about 0.48.
                    double vein = std::pow(1 - std::fabs(veins), 7 + p3 * 10);
                    const double fine = std::pow(
                        1 - std::fabs(std::sin(u * 9 + Turbulence(u * 5, v * 5, s + 4) * 9)), 24);
                    const double cloud = Fbm(u * 3, v * 3, s + 2);
                    // The print has hard-edged veins in place of the gradual ones.
                    if (f == Family::StonePrint) vein = vein > 0.3 ? 1 : 0;
                    c = Mix(pal.a, pal.c, Clamp01(0.5 + cloud * 0.6) * 0.35);
                    c = Mix(c, pal.b, Clamp01(vein * 0.9 + fine * 0.35));
                    break;
                }
                case Family::Granite: {
                    // Two grain sizes decide the mineral. The fine noise is tested first, so the
                    // coarse one can colour just what the fine one left as ground.
                    const double n = Fbm(u * 70, v * 70, s, 3);
                    const double m = Fbm(u * 25, v * 25, s + 3, 3);
                    c = pal.a;
                    if (n > 0.28)
                        c = pal.b;
                    else if (n < -0.3)
                        c = pal.c;
                    else if (m > 0.32)
                        c = pal.d;
                    c = Scale(c, 0.92 + Fbm(u * 200, v * 200, s + 8, 2) * 0.15);
                    break;
                }
                case Family::Slate: {
                    // A much higher frequency along v gives flat layers. Where the layer noise is
                    // close to zero a thin lighter line marks an edge.
                    const double layers = Fbm(u * 1.5, v * 12, s, 5);
                    const double fine = Fbm(u * 40, v * 120, s + 1, 3);
                    c = Mix(pal.b, pal.c, Clamp01(0.5 + layers * 0.9));
                    c = Scale(c, 0.9 + fine * 0.15 + (std::fabs(layers) < 0.02 ? 0.12 : 0));
                    break;
                }
                case Family::Pebble:
                case Family::Nappa:
                case Family::Emboss: {
                    const size_t i = static_cast<size_t>(y) * (size + 1) + x;
                    // Forward differences towards the right and lower neighbours give the slope.
                    // The factor k below exaggerates it before the normal is built as (-slope x,
                    // -slope y, 1).
                    const double dx = height[i + 1] - height[i];
                    const double dy = height[i + size + 1] - height[i];
                    const double k = f == Family::Emboss ? 24.0 : 36.0;
                    double nxv = -dx * k, nyv = -dy * k, nz = 1.0;
                    const double len = std::sqrt(nxv * nxv + nyv * nyv + nz * nz);
                    nxv /= len, nyv /= len, nz /= len;
                    // Light from the upper left. On flat ground the normal is (0, 0, 1), so this
                    // is 0.55 * 0.62 + 0.5 = 0.841, and slopes go up or down from there.
                    const double light =
                        Clamp01(0.55 * (nxv * -0.5 + nyv * -0.6 + nz * 0.62) + 0.5);
                    const double highlight =
                        std::pow(Clamp01(nz * 0.9 + nxv * -0.3 + nyv * -0.3), 30) *
                        (f == Family::Emboss ? 0.35 : 0.15);
                    const double mottle = Fbm(u * 4, v * 4, s + 11, 4);
                    c = Scale(pal.a, (0.55 + light * 0.7) * (0.95 + mottle * 0.1));
                    // The highlight is added equally to the three channels, so it looks white on
                    // any leather colour; values above 1 are clamped at the end.
                    c = {c.r + highlight, c.g + highlight, c.b + highlight};
                    break;
                }
                case Family::Linen:
                case Family::Twill:
                case Family::Checks: {
                    const double n = f == Family::Checks ? 90 : (f == Family::Linen ? 70 : 110);
                    // Thread coordinates: the integer part numbers the thread and the fraction is
                    // the place across it. Noise on the first one makes the threads slightly
                    // uneven.
                    const double wu = u * n + Fbm(u * 3, v * 3, s) * 0.6, wv = v * n;
                    const int iu = static_cast<int>(std::floor(wu)),
                              iv = static_cast<int>(std::floor(wv));
                    // Twill shows one thread set for two steps out of four, shifted by one per
                    // row, which draws diagonals. The added 4 handles negative sums: -1 % 4 is -1
                    // and becomes 3. The other weaves alternate like a chessboard.
                    const bool over =
                        f == Family::Twill ? (((iu + iv) % 4 + 4) % 4) < 2 : ((iu + iv) & 1) == 0;
                    const double along = over ? Frac(wv) : Frac(wu);
                    const double across = over ? Frac(wu) : Frac(wv);
                    // The sine is 1 in the middle of the thread and 0 at its edges, so each thread
                    // looks round with dark gaps.
                    const double profile = std::sin(3.14159 * across);
                    // Hashed by thread number alone, so the shade is constant along one thread;
                    // separate seeds keep the two directions independent.
                    const double slub = Hash01(over ? iu : iv, 0, s + (over ? 1 : 2)) * 0.18;
                    const double fibre =
                        Fbm(wu * (over ? 0.2 : 3), wv * (over ? 3 : 0.2), s + 5, 2) * 0.12;
                    Rgb base = pal.a;
                    if (f == Family::Checks) {
                        // Tartan: warp and weft stripes of the palette colours.
                        auto band = [&](double t) {
                            // One repeat is 40 percent ground, 15 percent second, 7 percent third
                            // and 38 percent fourth colour. The visible thread decides whether the
                            // stripe follows u or v, which crosses them as in woven cloth.
                            const double q = Frac(t * (3 + p1 * 2));
                            return q < 0.4 ? pal.a
                                           : (q < 0.55 ? pal.b : (q < 0.62 ? pal.c : pal.d));
                        };
                        base = over ? band(u) : band(v);
                    } else {
                        base = Scale(base, over ? 1.0 : 0.88);
                    }
                    c = Scale(base,
                              0.62 + profile * 0.38 - slub + fibre + 0.05 * std::sin(along * 6.28));
                    break;
                }
                case Family::Terrazzo: {
                    const double cement = Fbm(u * 20, v * 20, s, 3);
                    c = Scale(pal.a, 0.96 + cement * 0.06);
                    const double wu = u * 9 + Fbm(u * 10, v * 10, s + 1, 2) * 0.3;
                    const double wv = v * 9 + Fbm(u * 10, v * 10, s + 2, 2) * 0.3;
                    Cell cell = Worley(wu, wv, s + 3, 1.0);
                    // Eight hash bits set the chip radius between 0.18 and 0.40 of a cell. Points
                    // further away than that remain cement.
                    const double r = 0.18 + ((cell.id >> 8) & 255) / 255.0 * 0.22;
                    if (cell.f1 < r) {
                        const uint32_t k = cell.id % 5;
                        Rgb chip = k == 0   ? pal.b
                                   : k == 1 ? pal.c
                                   : k == 2 ? pal.d
                                   : k == 3 ? Hex(0xF4F1EA)
                                            : Hex(0x9A8F84);
                        c = Scale(chip, 0.9 + Fbm(u * 80, v * 80, s + 4, 2) * 0.2);
                    }
                    // A second, denser layer of small chips goes on top of both cement and large
                    // chips.
                    Cell small = Worley(u * 40, v * 40, s + 5, 1.0);
                    if (small.f1 < 0.12)
                        c = Scale(Mix(c, (small.id & 1) ? pal.d : pal.b, 0.8), 1.0);
                    break;
                }
                case Family::Brushed: {
                    const double streak =
                        Fbm(u * 1.5, v * 500, s, 4) * 0.5 + Fbm(u * 0.3, v * 80, s + 1, 3) * 0.5;
                    // A soft bright band across the tile. It uses ny rather than v, so the
                    // reflection keeps its place whatever the zoom.
                    const double band = std::exp(-std::pow((ny - 0.35 - p1 * 0.3) * 3.2, 2));
                    c = Scale(pal.a, 0.72 + streak * 0.25 + band * 0.35);
                    break;
                }
                case Family::Mirror: {
                    const double w = Fbm(u * 0.8, v * 0.8, s, 3);
                    const double r = std::sin((ny * 2.5 + nx * 0.8 + w * 0.8 + p1) * 3.14159);
                    c = Scale(pal.a, 0.55 + 0.5 * std::pow(std::fabs(r), 0.6));
                    // The brightest part of the wave is pulled towards white, by at most 0.08 * 10
                    // = 0.8.
                    if (r > 0.92) c = Mix(c, Hex(0xFFFFFF), (r - 0.92) * 10);
                    break;
                }
                case Family::Gloss: {
                    const double peel = Fbm(u * 60, v * 60, s, 2) * 0.03;
                    const double hx = nx - 0.3 - p1 * 0.3, hy = ny - 0.25 - p2 * 0.2;
                    // The spot falls off three times as strongly in y as in x inside the exponent,
                    // which makes it a wide, flat ellipse.
                    const double hl = std::exp(-(hx * hx * 6 + hy * hy * 18));
                    c = Scale(pal.a, 0.8 + peel + (1 - ny) * 0.15);
                    c = Mix(c, Hex(0xFFFFFF), hl * 0.55);
                    break;
                }
                case Family::Matt: {
                    const double grain =
                        Fbm(u * 150, v * 150, s, 2) * 0.05 + Fbm(u * 4, v * 4, s + 1, 3) * 0.04;
                    c = Scale(pal.a, 0.85 + grain);
                    break;
                }
                case Family::Pearl: {
                    const double w = Fbm(u * 2, v * 2, s, 4);
                    // A slow diagonal wave, bent by noise, in the range 0 to 1. It chooses between
                    // the two sheen tints and also sets how much of them covers the base colour.
                    const double t = 0.5 + 0.5 * std::sin((nx + ny) * 4 + w * 5);
                    const Rgb sheen = Mix(Hex(0xF2E6F7), Hex(0xE2F4F1), t);
                    c = Mix(pal.a, sheen, 0.35 + 0.25 * t);
                    c = Scale(c, 0.9 + Fbm(u * 90, v * 90, s + 2, 2) * 0.06);
                    break;
                }
                case Family::Stripes: {
                    const double t = Frac((u + v * 0.0) * (3 + p1 * 3) + Fbm(u, v, s, 2) * 0.02);
                    c = t < 0.35   ? pal.a
                        : t < 0.5  ? pal.b
                        : t < 0.6  ? pal.a
                        : t < 0.7  ? pal.c
                        : t < 0.92 ? pal.a
                                   : pal.d;
                    break;
                }
                case Family::Dots: {
                    const double k = 8 + p1 * 10;
                    const double gu = u * k, gv = v * k;
                    const int iu = static_cast<int>(std::floor(gu)),
                              iv = static_cast<int>(std::floor(gv));
                    // Odd rows move by half a cell, so the dots are staggered.
                    const double off = (iv & 1) ? 0.5 : 0.0;
                    const double du = Frac(gu + off) - 0.5, dv = Frac(gv) - 0.5;
                    // At most 0.32 of a cell, so a dot does not reach the edge of its cell.
                    const double r = 0.2 + Hash01(iu, iv, s) * 0.12 * p2;
                    c = pal.a;
                    if (std::hypot(du, dv) < r) c = ((iu + iv) % 3 == 0) ? pal.c : pal.b;
                    break;
                }
                case Family::Diamonds: {
                    const double k = 3 + p1 * 3;
                    const double a = u * k + v * k * 1.5, b = u * k - v * k * 1.5;
                    const int ia = static_cast<int>(std::floor(a)),
                              ib = static_cast<int>(std::floor(b));
                    // The parity of the two diagonal indices gives a two-colour chessboard of
                    // diamonds. Masking the low bit also works for negative sums.
                    c = ((ia + ib) & 1) ? pal.a : pal.b;
                    // Distance to the nearest half step of each diagonal, so thin lines run along
                    // the diamond edges and through their middles.
                    const double la = std::fabs(Frac(a * 2 + 0.5) - 0.5),
                                 lb = std::fabs(Frac(b * 2 + 0.5) - 0.5);
                    if (std::min(la, lb) < 0.03) c = pal.c;
                    break;
                }
                case Family::Tiles: {
                    const double k = 4 + p1 * 4;
                    const double gu = Frac(u * k) - 0.5, gv = Frac(v * k) - 0.5;
                    // Distance to the nearest of four points lying 0.25 from the centre on the
                    // axes; the circles around them form a four-leaf shape. Later tests paint over
                    // earlier ones, so the joint at the tile edge wins.
                    const double quatre = std::min(std::hypot(std::fabs(gu) - 0.25, gv),
                                                   std::hypot(gu, std::fabs(gv) - 0.25));
                    c = pal.a;
                    if (quatre < 0.22) c = pal.b;
                    if (quatre < 0.12) c = pal.c;
                    if (std::fabs(gu) > 0.47 || std::fabs(gv) > 0.47) c = pal.d;
                    break;
                }
                case Family::FloralLarge:
                case Family::FloralSmall: {
                    const double k = f == Family::FloralLarge ? 2.5 + p1 : 7 + p1 * 3;
                    Cell cell = Worley(u * k, v * k, s, 0.7);
                    c = pal.a;
                    // Petals: a rose curve around the nearest cell point.
                    const double cx = std::floor(u * k), cy = std::floor(v * k);
                    double best = 9, theta = 0, rr = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int ix = static_cast<int>(cx) + dx,
                                      iy = static_cast<int>(cy) + dy;
                            // The same jittered points as Worley with jitter 0.7. They are
                            // searched again here because the petals need the direction to the
                            // nearest point as well as its distance.
                            const double px = ix + 0.5 + (Hash01(ix, iy, s) - 0.5) * 0.7;
                            const double py = iy + 0.5 + (Hash01(ix, iy, s + 1) - 0.5) * 0.7;
                            const double d = std::hypot(u * k - px, v * k - py);
                            if (d < best) {
                                best = d;
                                theta = std::atan2(v * k - py, u * k - px) +
                                        Hash01(ix, iy, s + 3) * 6.28;
                                rr = d;
                            }
                        }
                    }
                    // Gives 5, 6 or 7 petals, since p2 stays below 1. The absolute cosine of half
                    // the multiplied angle has that many lobes per turn and closes without a seam
                    // for odd counts too.
                    const int petals = 5 + static_cast<int>(p2 * 3);
                    const double edge =
                        0.36 * (0.55 + 0.45 * std::fabs(std::cos(petals * theta * 0.5)));
                    const double leaf = std::fabs(std::sin(theta * 2 + 0.7));
                    // Leaves fill the space outside the petals near four directions. The bloom and
                    // then its centre are painted after them, so the order decides what lies on
                    // top.
                    if (rr < 0.44 && rr > edge && leaf > 0.85 && rr < 0.47 * leaf) c = pal.d;
                    if (rr < edge) c = Mix(pal.b, pal.c, Clamp01(rr / edge * 0.8));
                    if (rr < 0.07) c = pal.c;
                    (void)cell;
                    break;
                }
                case Family::Camo: {
                    const double n = Fbm(u * 3, v * 3, s, 4);
                    const double m = Fbm(u * 3 + 5, v * 3 + 5, s + 1, 4);
                    // The first test that holds wins, so the patches overlap in a fixed order and
                    // the ground shows where none applies.
                    c = n > 0.15 ? pal.b : (m > 0.1 ? pal.c : (n < -0.2 ? pal.d : pal.a));
                    break;
                }
                case Family::LeatherPrint: {
                    Cell cell = Worley(u * 18, v * 18, s);
                    const double seam = SmoothStep(0.0, 0.15, cell.f2 - cell.f1);
                    c = Scale(pal.a, 0.7 + 0.3 * seam + Fbm(u * 5, v * 5, s, 3) * 0.1);
                    break;
                }
            }
            // Printed patterns sit on a faint fabric ground.
            if (f >= Family::Stripes && f != Family::Checks) {
                const double weave = std::sin(u * 900) * std::sin(v * 900) * 0.025;
                c = Scale(c, 0.97 + weave);
            }
            uint8_t* px = &img.rgb[(static_cast<size_t>(y) * size + x) * 3];
            // Highlights and noise can leave the range, so each channel is clamped before it is
            // scaled and rounded; a value over 255 would not fit the byte.
            px[0] = static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255.0));
            px[1] = static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255.0));
            px[2] = static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255.0));
        }
    }
    return img;
}

CD_NO_TSAN Image Recolour(const Image& in, double hueDegrees, double saturation,
                          double brightness) {
    // Rotation about the grey axis in RGB space, then saturation about the pixel's luma.
    const double a = hueDegrees * 3.14159265358979 / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    const double k = 1.0 / 3.0, sq = std::sqrt(1.0 / 3.0);
    // Each row sums to 1, so greys keep their value at any angle. At 120 degrees the matrix is 0 0
    // 1, 1 0 0, 0 1 0, which moves red into green, green into blue and blue into red.
    double m[9] = {cs + (1 - cs) * k,      k * (1 - cs) - sq * sn, k * (1 - cs) + sq * sn,
                   k * (1 - cs) + sq * sn, cs + k * (1 - cs),      k * (1 - cs) - sq * sn,
                   k * (1 - cs) - sq * sn, k * (1 - cs) + sq * sn, cs + k * (1 - cs)};
    Image out(in.width, in.height);
    const size_t n = static_cast<size_t>(in.width) * in.height;
    for (size_t i = 0; i < n; ++i) {
        const double r = in.rgb[i * 3], g = in.rgb[i * 3 + 1], b = in.rgb[i * 3 + 2];
        double nr = m[0] * r + m[1] * g + m[2] * b;
        double ng = m[3] * r + m[4] * g + m[5] * b;
        double nb = m[6] * r + m[7] * g + m[8] * b;
        // The luma of the rotated colour, not of the original. A saturation of 0 leaves this grey,
        // 1 keeps the colour, and more pushes the channels further away from it.
        const double l = 0.299 * nr + 0.587 * ng + 0.114 * nb;
        nr = (l + (nr - l) * saturation) * brightness;
        ng = (l + (ng - l) * saturation) * brightness;
        nb = (l + (nb - l) * saturation) * brightness;
        // Clamped last, because rotation and saturation can pass either end of the range; the
        // intermediate values keep their excess until here.
        out.rgb[i * 3] = static_cast<uint8_t>(std::clamp(nr, 0.0, 255.0));
        out.rgb[i * 3 + 1] = static_cast<uint8_t>(std::clamp(ng, 0.0, 255.0));
        out.rgb[i * 3 + 2] = static_cast<uint8_t>(std::clamp(nb, 0.0, 255.0));
    }
    return out;
}

CD_NO_TSAN Image Downscale(const Image& in, int size) {
    Image cur = in;
    // Halves until the width is no larger than the target, so the result can be smaller than
    // asked: 1000 for a target of 300 goes to 500 and then 250. An image that is already narrow
    // enough is returned as a copy.
    while (cur.width > size && cur.width >= 2) {
        // Integer division drops an odd last column or row, which also keeps the 2 by 2 reads
        // below inside the source.
        Image half(cur.width / 2, cur.height / 2);
        for (int y = 0; y < half.height; ++y) {
            for (int x = 0; x < half.width; ++x) {
                for (int ch = 0; ch < 3; ++ch) {
                    const auto at = [&](int xx, int yy) {
                        return cur.rgb[(static_cast<size_t>(yy) * cur.width + xx) * 3 + ch];
                    };
                    // The bytes are added as int, so four of them cannot overflow. Adding 2 before
                    // the division rounds to the nearest: a sum of 7 gives 2, not 1.
                    const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                    at(2 * x + 1, 2 * y + 1);
                    half.rgb[(static_cast<size_t>(y) * half.width + x) * 3 + ch] =
                        static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
        cur = std::move(half);
    }
    return cur;
}

CD_NO_TSAN Image Swatch(uint8_t r, uint8_t g, uint8_t b, int size, uint64_t seed) {
    Image img(size, size);
    const uint32_t s = static_cast<uint32_t>(seed);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = x / static_cast<double>(size), v = y / static_cast<double>(size);
            // Slight grain plus a fade that reaches almost 5 percent at the bottom. Without grain
            // a channel of 200 is 195 half way down. The same factor for the three channels keeps
            // the hue.
            const double k = 1.0 + Fbm(u * 40, v * 40, s, 2) * 0.03 - v * 0.05;
            uint8_t* px = &img.rgb[(static_cast<size_t>(y) * size + x) * 3];
            px[0] = static_cast<uint8_t>(std::clamp(r * k, 0.0, 255.0));
            px[1] = static_cast<uint8_t>(std::clamp(g * k, 0.0, 255.0));
            px[2] = static_cast<uint8_t>(std::clamp(b * k, 0.0, 255.0));
        }
    }
    return img;
}

CD_NO_TSAN Image EmblemTile(uint64_t seed, int size) {
    Rng rng(seed);
    static const uint32_t colours[] = {0x1F4E79, 0x2E6B4F, 0x8E3B5C, 0xB0572E, 0x3E4A61, 0x6B5B95};
    // The single random draw of the tile: the seed chooses one of six colours and the rest of the
    // design is fixed.
    const Rgb a = Hex(colours[rng.Next() % 6]);
    const Rgb b = Mix(a, Hex(0xFFFFFF), 0.45);
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = x / static_cast<double>(size) - 0.5,
                         v = y / static_cast<double>(size) - 0.5;
            // A diagonal gradient from the light tint in the first corner to the full colour in
            // the opposite one; the clamp leaves both corners flat.
            Rgb c = Mix(b, a, Clamp01(0.5 + (u + v) * 0.8));
            const double r = std::hypot(u, v);
            // A ring 0.05 wide around the centre. In a tile of 100 pixels it lies between 19.5 and
            // 24.5 pixels from the middle, and the disc drawn next has a radius of 8.
            if (std::fabs(r - 0.22) < 0.025) c = Mix(c, Hex(0xFFFFFF), 0.85);
            if (r < 0.08) c = Mix(c, Hex(0xFFFFFF), 0.7);
            uint8_t* px = &img.rgb[(static_cast<size_t>(y) * size + x) * 3];
            px[0] = static_cast<uint8_t>(Clamp01(c.r) * 255);
            px[1] = static_cast<uint8_t>(Clamp01(c.g) * 255);
            px[2] = static_cast<uint8_t>(Clamp01(c.b) * 255);
        }
    }
    return img;
}

}  // namespace catalog_demo
