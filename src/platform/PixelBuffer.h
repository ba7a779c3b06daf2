#pragma once
// A decoded picture: 8-bit RGBA, rows top to bottom, no padding between rows.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    bool Empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
    // The four bytes of pixel (x, y); the caller keeps x and y inside the picture.
    const std::uint8_t* At(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

}  // namespace platform
