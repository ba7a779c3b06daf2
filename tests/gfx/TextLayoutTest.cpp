// Text layout with the real fonts, no window: line breaking, measuring, alignment, decoding.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/Icons.h"
#include "gfx/Renderer.h"
#include "gfx/Text.h"
#include "platform/Utf8.h"

namespace {

using gfx::TextStyle;

// Fixture for the layout tests. Its helpers are static and hold no per-test state apart from the
// one engine they share. Widths and heights come from measuring with that engine rather than from
// fixed pixel values, so a test states relations between results, not the metrics of a particular
// font release.
class TextLayoutTest : public ::testing::Test {
  protected:
    // The function-local static is built on the first call and then shared by the tests in this
    // process, so the fonts load once. Its layout cache and counters therefore carry over from
    // test to test; a test that counts layouts needs an engine of its own.
    static gfx::TextEngine& Engine() {
        static gfx::TextEngine engine;
        return engine;
    }
    // Fields other than size keep the TextStyle defaults. The tests depend on these: wrapping is
    // on and truncation is off unless a test changes them.
    static TextStyle Style(float size = 20) {
        TextStyle s;
        s.size = size;
        return s;
    }
    // The text of each line, trailing spaces included.
    static std::vector<std::u32string> Lines(const gfx::TextLayout& layout) {
        std::vector<std::u32string> out;
        // firstChar and charCount index the decoded text in code points, not UTF-8 bytes, so
        // substr can use them directly. Line break characters belong to no line and never show up
        // here.
        for (const auto& l : layout.lines)
            out.push_back(layout.text.substr(l.firstChar, l.charCount));
        return out;
    }
};

TEST_F(TextLayoutTest, PrimaryFaceIsNotoSansCjk) {
    const gfx::FontFace* regular = Engine().fonts().Primary(false);
    const gfx::FontFace* bold = Engine().fonts().Primary(true);
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(regular->family(), "Noto Sans CJK SC");
    EXPECT_NE(regular->path(), bold->path()) << "bold should be the Bold face, not the regular one";
    EXPECT_FALSE(bold->syntheticBold());
    // Latin letters, digits, Chinese characters and fullwidth punctuation must all come from this
    // one face. The cast prints a failing character as its code point number.
    for (char32_t c : std::u32string(U"Az09你好，。"))
        EXPECT_TRUE(regular->HasGlyph(c)) << static_cast<unsigned>(c);
}

TEST_F(TextLayoutTest, ChineseBreaksBetweenAnyTwoCharacters) {
    std::string text = "材料展厅的数字样本册展示所有颜色";
    float oneChar = Engine().Measure("材", Style()).x;
    // Guards the box computed next: a missing or zero-width glyph would make it collapse and the
    // line counts below would mean nothing.
    ASSERT_GT(oneChar, 10);
    // Five characters fit with half a character to spare and a sixth does not, so small rounding
    // in the advances cannot change the count. 16 characters give lines of 5, 5, 5 and 1.
    float box = oneChar * 5.5f;
    auto layout = Engine().Layout(text, Style(), box, 0);
    auto lines = Lines(*layout);
    ASSERT_EQ(lines.size(), 4u);  // 16 characters, 5 per line
    std::u32string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), i < 3 ? 5u : 1u);
        EXPECT_LE(layout->lines[i].width, box);
        joined += lines[i];
    }
    // Joining the lines must give back the whole text, which shows that no character is lost or
    // repeated at a break.
    EXPECT_EQ(joined, platform::utf8::Decode(text));
}

TEST_F(TextLayoutTest, LatinBreaksAtSpacesOnly) {
    std::string text = "colour cards and sample books";
    // Room for "colour cards a" but not for "colour cards and": a breaker that split words would
    // leave the "a" on the first line, while the right one moves "and" down whole.
    float box = Engine().Measure("colour cards a", Style()).x;
    auto layout = Engine().Layout(text, Style(), box, 0);
    auto lines = Lines(*layout);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], U"colour cards ");
    EXPECT_EQ(lines[1], U"and sample ");
    EXPECT_EQ(lines[2], U"books");
    // A trailing space hangs: it does not count towards the width.
    EXPECT_FLOAT_EQ(layout->lines[0].width, Engine().Measure("colour cards", Style()).x);
    for (const auto& l : layout->lines) EXPECT_LE(l.width, box);
}

TEST_F(TextLayoutTest, OverlongWordIsBrokenHard) {
    std::string text = "Antidisestablishmentarianism ok";
    float box = Engine().Measure("Antidis", Style()).x + 1;
    auto layout = Engine().Layout(text, Style(), box, 0);
    // A lower bound, since letter widths differ: the word has 28 letters and the box holds about
    // 7, so it needs about four lines.
    ASSERT_GE(layout->lines.size(), 4u);
    std::u32string joined;
    for (const auto& l : Lines(*layout)) joined += l;
    EXPECT_EQ(joined, platform::utf8::Decode(text));
    for (const auto& l : layout->lines) {
        EXPECT_LE(l.width, box);
        // Each line must take at least one character. A line that took none because nothing fits
        // would make no progress through the text.
        EXPECT_GT(l.charCount, 0u);
    }
    // Even a box narrower than one letter shows every letter, one per line.
    auto tiny = Engine().Layout("abc", Style(), 1, 0);
    EXPECT_EQ(tiny->lines.size(), 3u);
}

TEST_F(TextLayoutTest, MixedChineseEnglishBreaks) {
    struct Case {
        const char* text;
        const char* widthOf;  // the box is as wide as this text
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        // Between a Chinese character and a Latin word.
        {"中文English", "中文Eng", {U"中文", U"English"}},
        // Closing punctuation stays with the character before it.
        {"你好，世界", "你好", {U"你", U"好，", U"世界"}},
        // Opening punctuation stays with the character after it.
        {"展厅「样本」", "展厅「", {U"展厅", U"「样", U"本」"}},
        // Latin words inside Chinese text are not split.
        {"选择Colour卡片", "选择Col", {U"选择", U"Colour", U"卡片"}},
    };
    for (const Case& c : cases) {
        // The half unit keeps text exactly as wide as the box from wrapping through rounding. In
        // the second case two characters fit, but the comma may not start a line, so the break
        // moves back: 你, then 好， and then 世界. In the third, 「 may not end the first line, and 」
        // pulls 本 down with it.
        float box = Engine().Measure(c.widthOf, Style()).x + 0.5f;
        auto layout = Engine().Layout(c.text, Style(), box, 0);
        EXPECT_EQ(Lines(*layout), c.lines) << c.text;
    }
}

TEST_F(TextLayoutTest, PreferredHeightGrowsWithWrapping) {
    std::string text = "Surface materials for every room 适合每个房间的表面材料";
    TextStyle s = Style(24);
    float line = Engine().LineHeight(s);
    ASSERT_GT(line, 24);
    float wide = Engine().PreferredHeight(text, s, 5000);
    float mid = Engine().PreferredHeight(text, s, 300);
    float narrow = Engine().PreferredHeight(text, s, 120);
    EXPECT_FLOAT_EQ(wide, line);
    EXPECT_GT(mid, wide);
    EXPECT_GT(narrow, mid);
    auto layout = Engine().Layout(text, s, 120, 0);
    // The preferred height must agree with what Layout produces for the same width: the number of
    // lines times the line height.
    EXPECT_FLOAT_EQ(narrow, static_cast<float>(layout->lines.size()) * line);
    // Without wrapping the width does not matter.
    TextStyle noWrap = s;
    noWrap.wrap = false;
    EXPECT_FLOAT_EQ(Engine().PreferredHeight(text, noWrap, 120), line);
    // The unwrapped width exceeds 300, which is why the 300 box above had to wrap.
    EXPECT_GT(Engine().PreferredWidth(text, s), 300);
    // Line spacing scales the line height.
    TextStyle spaced = s;
    spaced.lineSpacing = 1.5f;
    // The ratio holds only if the spacing scales every line, the first included, and leaves the
    // breaks where they were.
    EXPECT_NEAR(Engine().PreferredHeight(text, spaced, 120), narrow * 1.5f, 0.01f);
}

TEST_F(TextLayoutTest, SizesScaleTheMeasure) {
    float w10 = Engine().Measure("Showroom 展厅", Style(10)).x;
    float w120 = Engine().Measure("Showroom 展厅", Style(120)).x;
    EXPECT_NEAR(w120 / w10, 12.0f, 0.3f);
    TextStyle bold = Style(40);
    bold.bold = true;
    EXPECT_GT(Engine().Measure("Showroom", bold).x, Engine().Measure("Showroom", Style(40)).x);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
    const float boxW = 400, boxH = 200;
    struct Case {
        gfx::HAlign h;
        gfx::VAlign v;
    };
    float width = Engine().Measure("Align me", Style()).x;
    float line = Engine().LineHeight(Style());
    for (auto h : {gfx::HAlign::Left, gfx::HAlign::Center, gfx::HAlign::Right}) {
        for (auto v : {gfx::VAlign::Upper, gfx::VAlign::Middle, gfx::VAlign::Lower}) {
            TextStyle s = Style();
            s.hAlign = h;
            s.vAlign = v;
            auto layout = Engine().Layout("Align me", s, boxW, boxH);
            ASSERT_EQ(layout->lines.size(), 1u);
            const auto& l = layout->lines[0];
            // Expected left edge of the text. Half of the free width goes before a centred line,
            // all of it before a right-aligned one.
            float x = h == gfx::HAlign::Left     ? 0
                      : h == gfx::HAlign::Center ? (boxW - width) / 2
                                                 : boxW - width;
            // y grows upwards, so the top of the box is boxH and the bottom is 0. With a line
            // height of 30 in this box of 200, the top of the line is at 200, 115 or 30.
            float top = v == gfx::VAlign::Upper    ? boxH
                        : v == gfx::VAlign::Middle ? (boxH + line) / 2
                                                   : line;
            // The tolerance lets the layout round x to a whole unit, which moves it by at most a
            // half.
            EXPECT_NEAR(l.x, x, 0.51f);
            EXPECT_NEAR(l.top, top, 0.01f);
            // The baseline sits inside the line box, below the ascender.
            EXPECT_LT(l.baseline, l.top - layout->ascender * 0.9f);
            EXPECT_GT(l.baseline, l.top - line);
            // Glyphs follow the line.
            EXPECT_NEAR(layout->glyphs.front().x, l.x, 2.0f);
            EXPECT_FLOAT_EQ(layout->glyphs.front().y, l.baseline);
        }
    }
}

TEST_F(TextLayoutTest, NewlinesAndTruncation) {
    // "\r\n" counts as one break and leaves no "\r" in the line. The final newline opens a fourth,
    // empty line.
    auto layout = Engine().Layout("one\ntwo\r\nthree\n", Style(), 1000, 0);
    auto lines = Lines(*layout);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], U"one");
    EXPECT_EQ(lines[1], U"two");
    EXPECT_EQ(lines[2], U"three");
    EXPECT_EQ(lines[3], U"");
    TextStyle s = Style();
    s.truncate = true;
    float line = Engine().LineHeight(s);
    // Two and a half lines of room: the third line fits only in part, so it is dropped whole, and
    // the height counts just the two that remain.
    auto cut = Engine().Layout("one\ntwo\nthree", s, 1000, line * 2.5f);
    EXPECT_EQ(cut->lines.size(), 2u);
    EXPECT_FLOAT_EQ(cut->height, line * 2);
    // Empty text has no lines at all, unlike the empty line after a final newline. Code that takes
    // the first line must check for this.
    EXPECT_TRUE(Engine().Layout("", Style(), 100, 100)->lines.empty());
}

TEST_F(TextLayoutTest, InvalidUtf8BecomesReplacementCharacters) {
    // The codec's own cases are in tests/platform/Utf8Test.cpp.
    // Layout survives them and still shows the valid characters.
    auto layout = Engine().Layout("ok\xC3 \xFF\xFE 好", Style(), 0, 0);
    // 0xC3 starts a two-byte sequence, but a space follows. The lead byte alone is replaced and
    // the space survives; 0xFF and 0xFE give one replacement each.
    EXPECT_EQ(layout->text, U"ok\uFFFD \uFFFD\uFFFD 好");
    // A width of 0 means no limit, not a very narrow box: a width of 1 puts each letter on its own
    // line.
    EXPECT_EQ(layout->lines.size(), 1u);
    EXPECT_GT(layout->width, 0);
}

TEST_F(TextLayoutTest, UnchangedLabelsAreLaidOutOnce) {
    // A fresh engine, because the cache size and counters checked below would otherwise include
    // layouts from other tests.
    gfx::TextEngine engine;
    auto before = engine.counters().layoutsComputed;
    auto a = engine.Layout("Label 标签", Style(), 200, 40);
    auto b = engine.Layout("Label 标签", Style(), 200, 40);
    // The same object, not merely an equal one: the second call is answered from the cache.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(engine.counters().layoutsComputed, before + 1);
    // Anything that changes the result is part of the key.
    engine.Layout("Label 标签", Style(), 201, 40);
    TextStyle bold = Style();
    bold.bold = true;
    engine.Layout("Label 标签", bold, 200, 40);
    // One for the first layout, one for the width of 201 and one for bold; the repeated call added
    // nothing.
    EXPECT_EQ(engine.counters().layoutsComputed, before + 3);
    // Layouts unused for long are dropped; ones in use each frame stay.
    engine.SetCacheLimits(100, 2);
    // Four frames outlast the limit of 2, so the three layouts made earlier go and only "kept"
    // remains. With so few entries, the limit of 100 plays no part.
    for (int f = 0; f < 4; ++f) {
        engine.Layout("kept", Style(), 100, 20);
        engine.EndFrame();
    }
    EXPECT_EQ(engine.cachedLayouts(), 1u);
    auto computed = engine.counters().layoutsComputed;
    engine.Layout("kept", Style(), 100, 20);
    // The entry that survived is still usable: asking for it again computes nothing.
    EXPECT_EQ(engine.counters().layoutsComputed, computed);
}

TEST(IconTable, NamesAreSortedAndInTheFont) {
    gfx::FontLibrary fonts;
    const gfx::FontFace* icons = fonts.Icons();
    ASSERT_NE(icons, nullptr) << "fonts-material-design-icons-iconfont is not installed";
    auto names = gfx::IconNames();
    ASSERT_FALSE(names.empty());
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            // Strictly less, so a duplicate name fails as well as a wrong order.
            EXPECT_LT(names[i - 1].name, names[i].name);
        }
        EXPECT_TRUE(icons->HasGlyph(names[i].codepoint)) << names[i].name;
        EXPECT_EQ(gfx::IconCodepoint(names[i].name), names[i].codepoint);
    }
    EXPECT_EQ(gfx::IconCodepoint("home"), U'\uE88A');
    EXPECT_EQ(gfx::IconCodepoint("favorite_border"), U'\uE87E');
    EXPECT_FALSE(gfx::IconCodepoint("no_such_icon").has_value());
    EXPECT_FALSE(gfx::IconCodepoint("").has_value());
}

TEST(NullRenderer, CountsAndKeepsMasksBalanced) {
    gfx::NullRenderer r;
    r.BeginFrame({100, 100, 0, 0, {}, true});
    r.DrawQuad({});
    r.PushMask({});
    r.PushMask({});
    EXPECT_EQ(r.maskDepth(), 2);
    r.PopMask();
    r.PopMask();
    r.PopMask();  // one too many is ignored
    // The depth stops at 0. If it went to -1, the next PushMask would bring it to 0 and look as if
    // no mask were active.
    EXPECT_EQ(r.maskDepth(), 0);
    auto layout = r.text().Layout("Text 文字", {}, 100, 20);
    r.DrawText(*layout, {}, {});
    // Only DrawQuad adds to this count; the two masks and the text do not.
    EXPECT_EQ(r.stats().quads, 1u);
    EXPECT_EQ(r.stats().textGlyphs, layout->glyphs.size());
    EXPECT_FALSE(r.PictureTexture(&r, 1, {}));
    EXPECT_TRUE(r.Screenshot().empty());
    r.EndFrame();
    EXPECT_EQ(r.stats().frames, 1u);
}

}  // namespace

namespace {

TEST_F(TextLayoutTest, CaretStandsBeforeItsCharacterOnItsLine) {
    gfx::TextStyle style = Style();
    style.size = 20;
    // Two lines: "ab cd" breaks after the space when the box holds one word.
    const float word = Engine().Measure("ab ", style).x;
    gfx::TextLayout l = Engine().Compute("ab cd", style, word + 1, 100);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.LineOf(0), 0u);
    // Character 3 is "c". An index at a break belongs to the line that starts there, not to the
    // end of the line before.
    EXPECT_EQ(l.LineOf(3), 1u);
    EXPECT_EQ(l.LineOf(99), 1u) << "past the end: the last line";
    EXPECT_FLOAT_EQ(l.CaretX(0, 0), l.glyphs[0].x);
    EXPECT_FLOAT_EQ(l.CaretX(1, 0), l.glyphs[1].x);
    EXPECT_FLOAT_EQ(l.CaretX(3, 1), l.lines[1].x) << "the start of the second line";
    const gfx::PositionedGlyph& d = l.glyphs.back();
    // Index 5 is one past "d" and has no glyph of its own, so the caret uses the right edge of the
    // last glyph.
    EXPECT_FLOAT_EQ(l.CaretX(5, 1), d.x + d.advance) << "after the last character";
    gfx::RectF box = l.CaretBox(5);
    // y is the lower edge of the caret, and the descender is negative. With a baseline at 60,
    // ascender 18 and descender -5, the caret runs from 55 up to 78, a height of 23.
    EXPECT_FLOAT_EQ(box.y, l.lines[1].baseline + l.descender);
    EXPECT_FLOAT_EQ(box.height, l.ascender - l.descender);

    // No text: the caret stands where the first line would, under the alignment.
    struct Case {
        gfx::HAlign h;
        gfx::VAlign v;
        // Caret position for text of no width in a box 200 wide: the left edge, the middle or the
        // right edge.
        float wantX;
    };
    for (Case c : {Case{gfx::HAlign::Left, gfx::VAlign::Upper, 0},
                   Case{gfx::HAlign::Center, gfx::VAlign::Middle, 100},
                   Case{gfx::HAlign::Right, gfx::VAlign::Lower, 200}}) {
        style.hAlign = c.h;
        style.vAlign = c.v;
        gfx::TextLayout empty = Engine().Compute("", style, 200, 80);
        // Supplies the expected height without repeating the alignment arithmetic. Only y is
        // compared, since the width of "x" shifts its start to the left when centred or
        // right-aligned.
        gfx::TextLayout one = Engine().Compute("x", style, 200, 80);
        gfx::RectF e = empty.CaretBox(0);
        EXPECT_FLOAT_EQ(e.x, c.wantX);
        EXPECT_FLOAT_EQ(e.y, one.CaretBox(0).y) << "the baseline a first character gets";
    }
}

}  // namespace
