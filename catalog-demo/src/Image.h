// RGB pictures, their encoders and the procedural surface textures of the demo catalogue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace catalog_demo {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3, rows top to bottom
    Image() = default;
    Image(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {}
};

std::string EncodeJpeg(const Image& image, int quality);
std::string EncodePng(const Image& image);

enum class Family {
    Oak,
    Walnut,
    Maple,
    Marble,
    Granite,
    Slate,
    Pebble,
    Nappa,
    Linen,
    Twill,
    Terrazzo,
    Brushed,
    Mirror,
    Gloss,
    Matt,
    Pearl,
    Emboss,
    Stripes,
    Checks,
    Dots,
    Diamonds,
    Tiles,
    FloralLarge,
    FloralSmall,
    WoodPrint,
    StonePrint,
    LeatherPrint,
    Camo
};

// A square picture of one surface family. `zoom` scales the view (1: the whole sample,
// below 1: a close-up); `seed` picks the colours and the layout.
Image RenderTexture(Family family, uint64_t seed, int size, double zoom);

// A colourway of a picture: hue turned by `hueDegrees`, saturation and brightness scaled.
Image Recolour(const Image& in, double hueDegrees, double saturation, double brightness);

// Halves the size (2x2 box filter) until the width is at most `size`.
Image Downscale(const Image& in, int size);

// A flat colour swatch with a faint paper texture.
Image Swatch(uint8_t r, uint8_t g, uint8_t b, int size, uint64_t seed);

// A soft two-colour gradient tile with a simple emblem, for the categories without materials.
Image EmblemTile(uint64_t seed, int size);

}  // namespace catalog_demo
