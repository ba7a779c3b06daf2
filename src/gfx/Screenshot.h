#pragma once
// Reading pixels back from a framebuffer and writing them as PNG files: screenshots of the
// window for the automation driver and for tests that check what was drawn.
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

// RGBA8 pixels, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at column x, row y counted from the top; null outside the image.
    const std::uint8_t* At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

// Reads `framebuffer` (0 = the window's back buffer, read before presenting) in full.
Image ReadFramebuffer(unsigned framebuffer, int width, int height);
// Writes an 8-bit RGBA PNG. The file is written next to its final name and renamed into
// place, so a reader never sees half a picture.
bool SavePng(const std::string& path, const Image& image, std::string* error = nullptr);

}  // namespace gfx
