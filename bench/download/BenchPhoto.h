#pragma once
// The picture the download benches store: smooth shapes and some noise, as a photo of a
// material is, so that it compresses as such a photo does.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

// side x side RGBA pixels, rows top to bottom.
inline std::vector<std::uint8_t> Photo(int side, unsigned seed) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    std::mt19937 random(seed);
    for (int y = 0; y < side; ++y) {
        std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * side * 4;
        for (int x = 0; x < side; ++x) {
            const int noise = static_cast<int>(random() % 24);
            row[x * 4 + 0] = static_cast<std::uint8_t>((x + seed * 7) % 256);
            row[x * 4 + 1] = static_cast<std::uint8_t>((y + noise) % 256);
            row[x * 4 + 2] = static_cast<std::uint8_t>(((x ^ y) + noise) % 256);
            row[x * 4 + 3] = 255;
        }
    }
    return rgba;
}

}  // namespace bench
