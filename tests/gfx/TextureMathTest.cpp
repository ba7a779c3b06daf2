// The CPU side of picture uploads: pre-multiplying and the mipmap filter.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/Texture.h"

namespace {

std::vector<std::uint8_t> Grey(std::initializer_list<int> values) {
    std::vector<std::uint8_t> rgba;
    for (int v : values) rgba.insert(rgba.end(), {static_cast<std::uint8_t>(v), 0, 0, 255});
    return rgba;
}

TEST(RenderMipmapFilter, HalvesEachSideAndAveragesWhatEachTexelCovers) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<std::uint8_t> in;
        int wantWidth, wantHeight;
        std::vector<int> wantRed;
    };
    const Case cases[] = {
        {"2x2 to 1x1", 2, 2, Grey({0, 100, 200, 100}), 1, 1, {100}},
        {"4x2 to 2x1", 4, 2, Grey({0, 0, 200, 200, 100, 100, 0, 0}), 2, 1, {50, 100}},
        // An odd side: the middle column belongs to both halves, none is dropped.
        {"3x1 to 1x1", 3, 1, Grey({30, 60, 90}), 1, 1, {60}},
        {"5x1 to 2x1", 5, 1, Grey({0, 0, 90, 90, 90}), 2, 1, {30, 90}},
        // A side of one stays one.
        {"1x4 to 1x2", 1, 4, Grey({10, 20, 30, 40}), 1, 2, {15, 35}},
        {"1x1 stays", 1, 1, Grey({77}), 1, 1, {77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> out;
        int w = 0, h = 0;
        gfx::HalveRgba(c.in.data(), c.width, c.height, out, w, h);
        ASSERT_EQ(w, c.wantWidth);
        ASSERT_EQ(h, c.wantHeight);
        ASSERT_EQ(out.size(), static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < c.wantRed.size(); ++i) {
            EXPECT_EQ(out[i * 4], c.wantRed[i]) << "texel " << i;
            EXPECT_EQ(out[i * 4 + 3], 255) << "texel " << i;
        }
    }
}

TEST(RenderMipmapFilter, AveragesPremultipliedColourSoClearTexelsAddNoColour) {
    // A red opaque texel beside three clear texels whose hidden colour is green.
    const std::uint8_t straight[] = {255, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0};
    std::vector<std::uint8_t> pre;
    gfx::Premultiply({straight, 2, 2}, pre);
    std::vector<std::uint8_t> out;
    int w = 0, h = 0;
    gfx::HalveRgba(pre.data(), 2, 2, out, w, h);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], 64);  // a quarter of the red
    EXPECT_EQ(out[1], 0);   // no green from the clear texels
    EXPECT_EQ(out[3], 64);  // a quarter covered
}

}  // namespace
