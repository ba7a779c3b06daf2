// The category menu's pure rules: tile keys, the phone grid, colour values, display names and
// the pager arithmetic.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browse/DisplayNames.h"
#include "browse/HtmlColour.h"
#include "browse/PageCursor.h"
#include "browse/PhoneGrid.h"
#include "browse/PictureAddress.h"
#include "browse/TileKey.h"
#include "service/JsonData.h"

namespace {

using browse::PageCursor;

// Tile names carry the ids from parent to child joined by underscores, so a key has to split back
// into the same numbers. LastKeyPart returns the text after the last underscore, or the whole text
// when there is none, as with "57".
TEST(TileKeyTest, KeysAreMadeAndSplitIntoIds) {
    EXPECT_EQ(browse::TileKey("12", 17, 130), "12_17_130");
    EXPECT_EQ(browse::ThirdLevelKey("12", 17, "18", 60), "12_17_18_60");
    EXPECT_EQ(browse::LastKeyPart("12_17_18_60"), "60");
    EXPECT_EQ(browse::LastKeyPart("57"), "57");

    struct Case {
        const char* name;
        std::optional<std::vector<std::int32_t>> ids;
    };
    // A name parses only as one to four non-negative decimal ids, and one bad part refuses the
    // whole name instead of giving the ids before it. Empty parts, signs, spaces and a fifth part
    // are refused. The upper bound is that of int32: 2147483647 is read, 2147483648 is not.
    const Case cases[] = {
        {"12_17_130", std::vector<std::int32_t>{12, 17, 130}},
        {"46", std::vector<std::int32_t>{46}},
        {"46_47", std::vector<std::int32_t>{46, 47}},
        {"12_28_29_30", std::vector<std::int32_t>{12, 28, 29, 30}},
        {"0_0_0", std::vector<std::int32_t>{0, 0, 0}},
        {"", std::nullopt},
        {"Tile(Clone)", std::nullopt},
        {"12__130", std::nullopt},
        {"12_17_", std::nullopt},
        {"_12_17", std::nullopt},
        {"12_-17_130", std::nullopt},
        {"12_+17_130", std::nullopt},
        {"12_17_1 30", std::nullopt},
        {"12_17_130_4_5", std::nullopt},
        {"12_17_2147483648", std::nullopt},
        {"12_17_99999999999999999999", std::nullopt},
        {"12_17_2147483647", std::vector<std::int32_t>{12, 17, 2147483647}},
    };
    for (const Case& c : cases) EXPECT_EQ(browse::ParseTileKey(c.name), c.ids) << c.name;
}

TEST(PhoneGridTest, RowsForOneToSevenTiles) {
    // Indexed by count - 1. The values equal count / 2 rounded down, with at least one row: 1 tile
    // gives 1, 5 give 2, 6 give 3.
    const int rows[] = {1, 1, 1, 2, 2, 3, 3};
    for (int count = 1; count <= 7; ++count)
        EXPECT_EQ(browse::GridRows(count), rows[count - 1]) << count << " tiles";
}

TEST(PhoneGridTest, SpacingByScreenRatio) {
    struct Case {
        const char* screen;
        host::Vec2 size;
        float spacingX;
    };
    // The narrow spacing belongs to a band of ratios, not to every tall screen. Height over width
    // is 2.0 for 18:9 and about 2.17 for 19.5:9, which give 60, while 1.78 below and 2.22 above
    // give 140. A zero width has no usable ratio and must also end at 140.
    const Case cases[] = {
        {"16:9", {1080, 1920}, 140}, {"18:9", {1080, 2160}, 60}, {"19.5:9", {1080, 2340}, 60},
        {"20:9", {1080, 2400}, 140}, {"4:3", {1536, 2048}, 140}, {"no width", {0, 2400}, 140},
    };
    for (const Case& c : cases) {
        const host::Vec2 spacing = browse::GridSpacing(browse::ScreenRatio(c.size));
        EXPECT_EQ(spacing.x, c.spacingX) << c.screen;
        EXPECT_EQ(spacing.y, 200) << c.screen;
    }
}

TEST(HtmlColourTest, ColourValuesReadOrGiveTheNeutralSwatch) {
    struct Case {
        const char* text;
        std::optional<host::Color> colour;
    };
    // After the # come 3, 4, 6 or 8 hex digits, the fourth or last pair being alpha. In the short
    // forms a digit stands for a doubled pair, so the F of "#00F" is FF, or 1. Alpha 80 is 128 /
    // 255. Text without # is read only as a colour name, and a trailing space is enough to refuse
    // a value.
    const Case cases[] = {
        {"#FF0000", host::Color{1, 0, 0, 1}},
        {"#00ff0080", host::Color{0, 1, 0, 128 / 255.0f}},
        {"#00F", host::Color{0, 0, 1, 1}},
        {"#0000", host::Color{0, 0, 0, 0}},
        {"red", host::Color{1, 0, 0, 1}},
        {"Grey", host::Color{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#12345", std::nullopt},
        {"#GG0000", std::nullopt},
        {"FF0000", std::nullopt},
        {"#FF0000 ", std::nullopt},
        {"rgb(1,2,3)", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(browse::ParseHtmlColour(c.text), c.colour) << c.text;
    // SwatchColour has no failure result: unreadable text becomes the neutral swatch, and readable
    // text keeps its own colour.
    EXPECT_EQ(browse::SwatchColour("not a colour"), browse::kNeutralSwatch);
    EXPECT_EQ(browse::SwatchColour("#102030"), host::Color::FromRgb(0x102030));
}

// The name tables, the language flag and the address prefix are static in JsonData, so entries
// outlive a test. Resetting on both sides keeps these tests independent of what ran before and
// leaves nothing for later ones.
class DisplayNamesTest : public ::testing::Test {
  protected:
    void SetUp() override { JsonData::ResetForTests(); }
    void TearDown() override { JsonData::ResetForTests(); }
};

TEST_F(DisplayNamesTest, CategoryNamesAreAddedOnceAndNeverReplaced) {
    JsonData::data oak;
    oak.CategoryId = 60;
    oak.CategoryName = "橡木";
    oak.CategoryName_English = "Oak";
    browse::RecordCategoryNames(oak);
    // Same id, other names: the first record wins in all the tables. "Other" would be a new key in
    // chineseDropdownItem, so its absence shows that a known category adds nothing there either.
    JsonData::data again = oak;
    again.CategoryName = "别名";
    again.CategoryName_English = "Other";
    browse::RecordCategoryNames(again);
    EXPECT_EQ(JsonData::chineseDic.at("60"), "橡木");
    EXPECT_EQ(JsonData::englishDic.at("60"), "Oak");
    EXPECT_EQ(JsonData::chineseDropdownItem.at("Oak"), "橡木");
    EXPECT_EQ(JsonData::englishDropdownItem.at("橡木"), "Oak");
    EXPECT_FALSE(JsonData::chineseDropdownItem.contains("Other"));

    // Without an English name: the id tables get an empty text, the drop-down tables no key.
    JsonData::data emboss;
    emboss.CategoryId = 27;
    emboss.CategoryName = "浮雕";
    browse::RecordCategoryNames(emboss);
    EXPECT_EQ(JsonData::englishDic.at("27"), "");
    // The Chinese name is still a key here, with empty text. Only the table keyed by English name
    // gets no entry, which is why its size stays at the one for "Oak".
    EXPECT_EQ(JsonData::englishDropdownItem.at("浮雕"), "");
    EXPECT_EQ(JsonData::chineseDropdownItem.size(), 1u);
}

TEST_F(DisplayNamesTest, EnglishDisplayNameAndImageNamesInBothLanguages) {
    EXPECT_EQ(browse::EnglishDisplayName("样品", "Sample"), "Sample");
    // A missing English name is built from the Chinese one plus "No Data"; with both missing, only
    // that suffix is left.
    EXPECT_EQ(browse::EnglishDisplayName("样品", std::nullopt), "样品No Data");
    EXPECT_EQ(browse::EnglishDisplayName(std::nullopt, std::nullopt), "No Data");

    // LabelFor returns the name for the current language and also records the pair in ImageNames
    // in both directions, using the built English name when there is none.
    EXPECT_EQ(browse::LabelFor("样品", std::nullopt), "样品");
    EXPECT_EQ(JsonData::ImageNames.at("样品"), "样品No Data");
    EXPECT_EQ(JsonData::ImageNames.at("样品No Data"), "样品");

    JsonData::isChinese = false;
    EXPECT_EQ(browse::LabelFor("木纹", "Wood"), "Wood");
    EXPECT_EQ(JsonData::ImageNames.at("Wood"), "木纹");
    EXPECT_EQ(JsonData::ImageNames.at("木纹"), "Wood");
    // An entry is never replaced; a new English name is added towards the Chinese one.
    EXPECT_EQ(browse::LabelFor("木纹", "Timber"), "Timber");
    EXPECT_EQ(JsonData::ImageNames.at("木纹"), "Wood");
    EXPECT_EQ(JsonData::ImageNames.at("Timber"), "木纹");
}

TEST_F(DisplayNamesTest, PicturePathsShorterThanSixCharactersAreNotShown) {
    JsonData::IP = "http://host";
    EXPECT_EQ(browse::PictureAddress("/a/b.jpg"), "http://host/a/b.jpg");
    EXPECT_FALSE(browse::UsablePicturePath(std::nullopt));
    // Six is the first accepted length: "/a.jp" has five characters, "/a.jpg" six. Length is
    // counted in characters, so a Chinese one counts once despite its three UTF-8 bytes.
    EXPECT_FALSE(browse::UsablePicturePath(std::string("/a.jp")));
    EXPECT_TRUE(browse::UsablePicturePath(std::string("/a.jpg")));
    EXPECT_FALSE(browse::UsablePicturePath(std::string("/图片.")));  // 5 characters, 9 bytes
    EXPECT_TRUE(browse::UsablePicturePath(std::string("/图片1.j")));
}

TEST(PageCursorTest, PagesOfFourteen) {
    struct Case {
        int records;
        int pages;
        int onLastPage;
    };
    // Pages are records / 14 rounded up: 28 fill two pages, 29 need a third holding one record. No
    // records means no pages.
    const Case cases[] = {{0, 0, 0},  {1, 1, 1},   {13, 1, 13}, {14, 1, 14},
                          {15, 2, 1}, {28, 2, 14}, {29, 3, 1}};
    for (const Case& c : cases) {
        PageCursor pager;
        pager.Take(c.records);
        SCOPED_TRACE(std::to_string(c.records) + " records");
        EXPECT_EQ(pager.cout(), c.records);
        EXPECT_EQ(pager.coutPage(), c.pages);
        // The current page is 1 even for an empty list, so its counter reads "1/0".
        EXPECT_EQ(pager.nowPage(), 1);
        EXPECT_EQ(pager.Counter(), "1/" + std::to_string(c.pages));
        EXPECT_EQ(pager.FirstIndex(), 0);
        EXPECT_EQ(pager.CountOnPage(), c.pages <= 1 ? c.records : 14);
        EXPECT_FALSE(pager.Previous());
        // Walk to the last page, then next is refused.
        for (int page = 2; page <= c.pages; ++page) {
            EXPECT_TRUE(pager.Next());
            EXPECT_EQ(pager.FirstIndex(), 14 * (page - 1));
        }
        EXPECT_FALSE(pager.Next());
        EXPECT_EQ(pager.nowPage(), c.pages < 1 ? 1 : c.pages);
        EXPECT_EQ(pager.CountOnPage(), c.onLastPage);
        // Typed page numbers: 0, negative, past the end and not numbers are refused.
        for (const char* typed : {"", "0", "-1", "abc", "1.5", "2x", "99999999999"})
            EXPECT_FALSE(pager.GoTo(typed)) << typed;
        // For an empty list this asks for page 1, which is refused too because there are no pages.
        EXPECT_EQ(pager.GoTo(std::to_string(c.pages + 1)), false);
        if (c.pages >= 1) {
            // Spaces around a number are accepted, unlike the trailing letter in "2x".
            EXPECT_TRUE(pager.GoTo(" 1 "));
            EXPECT_EQ(pager.Counter("页"), "1/" + std::to_string(c.pages) + "页");
            EXPECT_TRUE(pager.GoTo(std::to_string(c.pages)));
            EXPECT_EQ(pager.nowPage(), c.pages);
        }
    }
}

TEST(PageCursorTest, GoingToPageTwoOfThreeShowsRecordsFourteenOn) {
    PageCursor pager;
    // 40 records make pages of 14, 14 and 12, so page 2 starts at index 14.
    pager.Take(40);
    ASSERT_TRUE(pager.GoTo("2"));
    EXPECT_EQ(pager.FirstIndex(), 14);
    EXPECT_EQ(pager.CountOnPage(), 14);
    EXPECT_EQ(pager.Counter(), "2/3");
    EXPECT_TRUE(pager.Previous());
    EXPECT_EQ(pager.Counter(), "1/3");
    // A refused move keeps the page.
    EXPECT_FALSE(pager.GoTo("4"));
    EXPECT_EQ(pager.nowPage(), 1);
    // A new list starts at page 1.
    ASSERT_TRUE(pager.GoTo("3"));
    pager.Take(15);
    EXPECT_EQ(pager.Counter(), "1/2");
}

TEST(PageCursorTest, PageSizeBelowOneCountsAsOne) {
    // A page size of 0 or -2 is taken as 1, giving one page per record and no division by zero.
    PageCursor pager(0);
    pager.Take(3);
    EXPECT_EQ(pager.coutPage(), 3);
    EXPECT_EQ(PageCursor::PageCount(5, -2), 5);
}

}  // namespace
