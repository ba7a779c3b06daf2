// Fonts loaded on a thread of their own at start-up serve the main thread as if they had been
// loaded there.
#include <gtest/gtest.h>

#include "gfx/Text.h"

namespace {

TEST(TextLayoutPreloadedFonts, LayOutExactlyLikeFontsLoadedOnFirstUse) {
    auto future = gfx::LoadFontsAsync();
    std::shared_ptr<gfx::FontLibrary> preloaded = future.get();
    ASSERT_TRUE(preloaded);
    ASSERT_TRUE(preloaded->Primary(false)) << "no font installed";
    gfx::TextEngine warm(preloaded);
    gfx::TextEngine cold;  // resolves its fonts lazily, on this thread

    gfx::TextStyle style;
    style.size = 24;
    for (bool bold : {false, true}) {
        style.bold = bold;
        const char* text = "Terrazzo 水磨石 tiles, 60×60 cm";
        gfx::TextLayout a = warm.Compute(text, style, 160, 0);
        gfx::TextLayout b = cold.Compute(text, style, 160, 0);
        ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
        ASSERT_EQ(a.lines.size(), b.lines.size());
        EXPECT_GT(a.lines.size(), 1u);
        for (size_t i = 0; i < a.glyphs.size(); ++i) {
            EXPECT_EQ(a.glyphs[i].glyph, b.glyphs[i].glyph);
            EXPECT_FLOAT_EQ(a.glyphs[i].x, b.glyphs[i].x);
            EXPECT_FLOAT_EQ(a.glyphs[i].y, b.glyphs[i].y);
            EXPECT_EQ(a.glyphs[i].face->path(), b.glyphs[i].face->path());
        }
    }
    EXPECT_EQ(preloaded->Icons() != nullptr, cold.fonts().Icons() != nullptr);
    // Every caller of the future shares the one library.
    EXPECT_EQ(future.get(), preloaded);
}

}  // namespace
