// The parts the detail views share: the index scheme of picture addresses, the picture list of
// the open material (order, counter, moves, late pictures) and the description and price rows.
#include "browse/DetailPictures.h"

#include <gtest/gtest.h>

#include "PriceRightsCases.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using browse::detail::PictureList;

// Tests the detail views' shared helpers directly, without a scene or a server. The address
// functions read an index from a file name, and PictureList uses that index to order what arrives.
// Open gives a token for one opening, Accept takes an arrival only with the current token, and
// SortWhenComplete acts once the expected number is reached; Arrival stands in for the download.
// The row tests check which price rows the rights allow and which language a value comes from.
TEST(PictureIndexTest, FollowsTheSchemeAndRefusesTheRest) {
    // `index` is empty for an address outside the scheme, and `zeroForm` is what IndexZeroForm
    // makes of the same address.
    struct Case {
        const char* address;
        std::optional<std::int32_t> index;
        const char* zeroForm;
    };
    // Only an underscore in the file name counts, so "my_folder/a.jpg" is index 0. A second
    // underscore, another extension, a sign or a missing digit puts the address outside the
    // scheme, as does 99999999999, which is above the int32 limit of 2147483647.
    const Case cases[] = {
        {"http://h:1/p/a_1.jpg", 1, "http://h:1/p/a_1.jpg"},
        {"http://h:1/p/a_12.jpg", 12, "http://h:1/p/a_12.jpg"},
        {"http://h:1/p/a.jpg", 0, "http://h:1/p/a_0.jpg"},
        {"http://h:1/my_folder/a.jpg", 0, "http://h:1/my_folder/a_0.jpg"},
        {"http://h:1/p/a_b_3.jpg", std::nullopt, "http://h:1/p/a_b_3.jpg"},
        {"http://h:1/p/a_3.png", std::nullopt, "http://h:1/p/a_3.png"},
        {"http://h:1/p/a.png", std::nullopt, "http://h:1/p/a.png"},
        {"http://h:1/p/a_.jpg", std::nullopt, "http://h:1/p/a_.jpg"},
        {"http://h:1/p/a_x1.jpg", std::nullopt, "http://h:1/p/a_x1.jpg"},
        {"http://h:1/p/a_-1.jpg", std::nullopt, "http://h:1/p/a_-1.jpg"},
        {"http://h:1/p/a_99999999999.jpg", std::nullopt, "http://h:1/p/a_99999999999.jpg"},
        {"", std::nullopt, ""},
        {"_", std::nullopt, "_"},
        {"'; DROP TABLE x;--_1.jpg", 1, "'; DROP TABLE x;--_1.jpg"},
        {"../../etc/passwd", std::nullopt, "../../etc/passwd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(browse::detail::PictureIndex(c.address), c.index);
        // Only a ".jpg" name without an index is rewritten, "a.jpg" to "a_0.jpg"; refused
        // addresses come back unchanged.
        EXPECT_EQ(browse::detail::IndexZeroForm(c.address), c.zeroForm);
    }
}

TEST(PictureIndexTest, SplitsListsTrimmedAndBounded) {
    // A missing list and a list of nothing but commas and blanks both give no parts, so callers
    // need not tell them apart.
    EXPECT_TRUE(browse::detail::SplitPictureList(std::nullopt).empty());
    EXPECT_TRUE(browse::detail::SplitPictureList(std::string(",, ,")).empty());
    // Splitting trims blanks and drops empty parts but keeps the written order, so a_2 stays ahead
    // of a_1 here. Ordering is the work of PictureList.
    EXPECT_EQ(browse::detail::SplitPictureList(std::string("p/a.jpg, p/a_2.jpg,,p/a_1.jpg ")),
              (std::vector<std::string>{"p/a.jpg", "p/a_2.jpg", "p/a_1.jpg"}));
    // Ten thousand parts must be cut to kMaxPictures, which bounds how many pictures one material
    // can ask for.
    std::string huge;
    for (int i = 0; i < 10000; ++i) huge += "p/x_" + std::to_string(i) + ".jpg,";
    EXPECT_EQ(browse::detail::SplitPictureList(huge).size(), browse::detail::kMaxPictures);
}

// Only the address is filled in, so these tests depend on the token and the address and on nothing
// else in the record.
DownLoadManager::DownCache Arrival(const std::string& url) {
    DownLoadManager::DownCache record;
    record.url = url;
    return record;
}

std::vector<std::string> Addresses(const PictureList& list) {
    std::vector<std::string> out;
    for (const auto& p : list.pictures()) out.push_back(p.address);
    return out;
}

TEST(PictureListTest, OrdersByIndexWhateverTheArrivalOrder) {
    PictureList list;
    // The number is how many pictures the opening expects. It decides when sorting may happen, not
    // what the counter shows.
    const auto opening = list.Open(3);
    std::vector<std::string> counters;
    for (const char* url : {"p/a_2.jpg", "p/a.jpg", "p/a_1.jpg"}) {
        ASSERT_TRUE(list.Accept(opening, Arrival(url)));
        counters.push_back(list.Counter());
        // With one or two of three pictures in, sorting has to refuse; a partial order would shift
        // again with the next arrival.
        if (list.size() < 3) {
            EXPECT_FALSE(list.SortWhenComplete());
        }
    }
    // The total in the counter is the number accepted so far, so it grows from 1/1 to 1/3 while
    // the position stays at the first picture.
    EXPECT_EQ(counters, (std::vector<std::string>{"1/1", "1/2", "1/3"}));
    EXPECT_TRUE(list.SortWhenComplete());
    // The arrival order 2, 0, 1 becomes 0, 1, 2, and "p/a.jpg" is kept under its index-0 address
    // "p/a_0.jpg".
    EXPECT_EQ(Addresses(list), (std::vector<std::string>{"p/a_0.jpg", "p/a_1.jpg", "p/a_2.jpg"}));
}

TEST(PictureListTest, PicturesOutsideTheSchemeFollowInArrivalOrder) {
    PictureList list;
    const auto opening = list.Open(4);
    // z.png has the wrong extension and b_c_1.jpg two underscores, so neither has an index. Both
    // go behind a_1 and a_3 and keep the order they came in.
    for (const char* url : {"p/z.png", "p/a_3.jpg", "p/b_c_1.jpg", "p/a_1.jpg"})
        list.Accept(opening, Arrival(url));
    ASSERT_TRUE(list.SortWhenComplete());
    EXPECT_EQ(Addresses(list),
              (std::vector<std::string>{"p/a_1.jpg", "p/a_3.jpg", "p/z.png", "p/b_c_1.jpg"}));
}

TEST(PictureListTest, MovesStopAtBothEnds) {
    PictureList list;
    const auto opening = list.Open(3);
    for (const char* url : {"p/a_0.jpg", "p/a_1.jpg", "p/a_2.jpg"})
        list.Accept(opening, Arrival(url));
    // A refused move returns false and leaves the position alone, so the counter still reads 1/3.
    EXPECT_FALSE(list.Previous());
    EXPECT_EQ(list.Counter(), "1/3");
    EXPECT_TRUE(list.Next());
    EXPECT_TRUE(list.Next());
    EXPECT_EQ(list.Current()->address, "p/a_2.jpg");
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.Counter(), "3/3");
    EXPECT_TRUE(list.Previous());
    EXPECT_EQ(list.Counter(), "2/3");
}

TEST(PictureListTest, APictureOfAnEarlierOpeningIsDropped) {
    PictureList list;
    const auto first = list.Open(2);
    ASSERT_TRUE(list.Accept(first, Arrival("p/first_0.jpg")));
    const auto second = list.Open(1);
    // The token of the first opening went stale with the second Open, which also emptied the list,
    // so the late picture neither gets in nor counts.
    EXPECT_FALSE(list.Accept(first, Arrival("p/first_1.jpg")));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.Counter(), "");
    ASSERT_TRUE(list.Accept(second, Arrival("p/second_0.jpg")));
    EXPECT_EQ(Addresses(list), (std::vector<std::string>{"p/second_0.jpg"}));
    // Close ends the current opening as well: the token that worked a moment ago is refused from
    // here on.
    list.Close();
    EXPECT_FALSE(list.Accept(second, Arrival("p/second_1.jpg")));
}

TEST(PriceRowsTest, TheRightsChooseOneRowOrNone) {
    for (const price_rights::Case& c : price_rights::kCases) {
        SCOPED_TRACE(std::to_string(c.guide) + std::to_string(c.range));
        const auto rows = browse::detail::PriceRowsFor(c.guide, c.range);
        EXPECT_EQ(rows.guide, c.showGuide);
        EXPECT_EQ(rows.range, c.showRange);
        EXPECT_EQ(rows.both, c.showBoth);
    }
}

// A missing row fails the test by itself. The empty string returned alone would pass for the rows
// that are expected to be empty.
std::string RowValue(const std::vector<browse::detail::Row>& rows, const std::string& name) {
    for (const auto& row : rows)
        if (row.name == name) return row.value;
    ADD_FAILURE() << "no row " << name;
    return {};
}

TEST(DescriptionRowsTest, ValuesFollowTheLanguage) {
    // FunctionDescription_English is left unset on purpose: the English row must then be empty and
    // not show the Chinese text. Numbers and prices have one value for both languages.
    JsonData::MaterialModel m;
    m.SampleName = "样品甲";
    m.SampleName_English = "Sample A";
    m.SampleNumber = "S-01";
    m.FunctionDescription = "防水";
    m.Guideprice = "12";
    m.Pricerange = "10-14";
    m.PatternNumber = "P-9";
    m.ThreeclassName = "木纹";
    m.ThreeclassName_English = "Wood";
    struct Case {
        bool chinese;
        const char* row;
        const char* value;
    };
    const Case sample[] = {{true, "样品名称", "样品甲"},
                           {false, "样品名称", "Sample A"},
                           {true, "样品编号", "S-01"},
                           {false, "样品编号", "S-01"},
                           {true, "功能描述", "防水"},
                           {false, "功能描述", ""},
                           {false, "指导价", "12"},
                           {true, "价格区间", "10-14"},
                           {true, "指导价/价格区间", "12/10-14"},
                           {true, "注意事项", ""}};
    for (const Case& c : sample) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(RowValue(browse::detail::SampleRows(m, c.chinese), c.row), c.value);
    }
    // The pattern's category comes from ThreeclassName in the chosen language. The field behind
    // the last row is never set, so that row exists with an empty value.
    const Case pattern[] = {{true, "花纹编号", "P-9"},
                            {true, "花纹类别", "木纹"},
                            {false, "花纹类别", "Wood"},
                            {false, "建议应用领域", ""}};
    for (const Case& c : pattern) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(RowValue(browse::detail::PatternRows(m, c.chinese), c.row), c.value);
    }
}

}  // namespace
