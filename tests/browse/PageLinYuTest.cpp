// The sample-book pager and its pool of 14 tiles, with the books of catalog-demo.
#include <set>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "browse/LinYuControl.h"
#include "browse/PageLinYu.h"
#include "host/InputField.h"

namespace menu_test {
namespace {

// Loads a small scene with one tile pool and one pager, takes a real book list from the demo
// catalogue, and compares the tiles on show with the cover addresses of the expected records.
// SetUp fetches the list but gives it to no one, so each test starts from an unfilled pager and
// calls FreshScorllImage itself. Tiles are recognised by name, which is the full address of their
// picture, and pictures arrive asynchronously, so Shown has to wait before names are compared. The
// page size of 14 is written into the scene, the helpers and the expected ranges, and must change
// in all of them together.
constexpr const char* kPager = R"({
  "name": "Books", "rect": {"stretch": true},
  "components": [{"type": "Canvas"},
    {"type": "LinYuControl", "uiTemplate": "Template", "parentUi": "Pool"},
    {"type": "PageLinYu", "upBtn": "Pages/Up", "downBtn": "Pages/Down", "goBtn": "Pages/Go",
     "pageCount": "Pages/Count", "inputPage": "Pages/Input", "showPage": 14, "pages": "Pages"}],
  "children": [
    {"name": "Template", "active": false, "rect": {"size": [200, 300]},
     "children": [{"name": "Img", "components": [{"type": "Image"}]},
                  {"name": "Name", "components": [{"type": "Text"}]}]},
    {"name": "Pool", "rect": {"size": [1400, 700]}},
    {"name": "Pages", "children": [
      {"name": "Up", "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Down", "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Go", "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Count", "components": [{"type": "Text"}]},
      {"name": "Input", "components": [{"type": "Image"}, {"type": "InputField", "textComponent": "Pages/Input/Text"}],
       "children": [{"name": "Text", "components": [{"type": "Text"}]}]}]}]
})";

class PageLinYuTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        BootDemo({1440, 810});
        ASSERT_TRUE(Settle());
        std::string error;
        books = harness->LoadJson(kPager, nullptr, &error);
        ASSERT_NE(books, nullptr) << error;
        harness->RunFrames(1);
        pager = books->GetComponent<PageLinYu>();
        pool = books->GetComponent<LinYuControl>();
        // The pool has built its tiles by the end of the first frame; the ranges below rely on
        // there being 14 of them.
        ASSERT_EQ(pool->uiLists.size(), 14u);
        answer = Ask<JsonData::MaterialcategoryBookModelData>(
            [&](auto cb) { return net->PostProductModel(cb, 28); });
        ASSERT_TRUE(answer && answer->data);
        // Kept in answer order, so an index here is also the record's index in the pager's list.
        for (const auto& b : *answer->data) covers.push_back(JsonData::IP + *b.CoverImg);
        ASSERT_GT(covers.size(), 28u) << "three pages or more";
    }
    std::string Counter() { return books->Find("Pages/Count")->GetComponent<host::Text>()->text; }
    void Press(const char* button) {
        books->Find(std::string("Pages/") + button)->GetComponent<host::Button>()->Press();
    }
    // The shown tiles' names once `n` pictures are placed.
    std::vector<std::string> Shown(std::size_t n) {
        // The wait is for an exact count: a picture left over from an earlier page that was still
        // counted would push step past n and fail here.
        EXPECT_TRUE(Pump([&] { return pool->step == static_cast<int>(n); })) << pool->step;
        EXPECT_TRUE(Settle());
        std::vector<std::string> names;
        // The pool keeps its 14 tile objects on a short page, so the hidden ones are skipped.
        for (const auto& tile : pool->uiLists)
            if (tile->activeSelf()) names.push_back(tile->name());
        return names;
    }
    // The end is cut to the list, but from must not exceed its size. With 30 covers, Covers(28,
    // 14) gives the last 2.
    std::vector<std::string> Covers(std::size_t from, std::size_t n) {
        return {covers.begin() + from, covers.begin() + std::min(covers.size(), from + n)};
    }
    // Rounds up: 28 records make 2 pages, 29 make 3.
    static std::string Pages(std::size_t records) {
        return std::to_string(records / 14 + (records % 14 ? 1 : 0));
    }

    host::ViewObject* books = nullptr;
    PageLinYu* pager = nullptr;
    LinYuControl* pool = nullptr;
    std::shared_ptr<JsonData::MaterialcategoryBookModelData> answer;
    std::vector<std::string> covers;
};

TEST_F(PageLinYuTest, PagesThroughTheBooks) {
    EXPECT_EQ(Counter(), "0/0");
    EXPECT_FALSE(books->Find("Pages")->activeSelf());
    pager->FreshScorllImage(answer);
    const std::string pages = Pages(covers.size());
    EXPECT_EQ(Counter(), "1/" + pages);
    EXPECT_EQ(Shown(14), Covers(0, 14));
    EXPECT_TRUE(books->Find("Pages")->activeSelf());
    EXPECT_EQ(Label(pool->uiLists[0].Get()), answer->data->front().CategoryName.value_or(""));

    Press("Up");  // already on page 1
    EXPECT_EQ(Counter(), "1/" + pages);
    Press("Down");
    EXPECT_EQ(Counter(), "2/" + pages);
    EXPECT_EQ(Shown(14), Covers(14, 14));

    auto* input = books->Find("Pages/Input")->GetComponent<host::InputField>();
    // None of these is a page to go to, so page 2 stays. The 99 works as a number past the end
    // while the list has fewer than 99 pages, at most 1372 books.
    for (const char* typed : {"", "0", "-1", "x", "99"}) {
        input->SetText(typed);
        Press("Go");
        EXPECT_EQ(Counter(), "2/" + pages) << typed;
        EXPECT_EQ(pager->nowPage, 2) << typed;
    }
    input->SetText(pages);
    Press("Go");
    EXPECT_EQ(Counter(), pages + "/" + pages);
    // What is left for the last page: 30 books make 3 pages, and 30 - 14 * 2 leaves 2.
    const std::size_t last = covers.size() - 14 * (std::stoul(pages) - 1);
    EXPECT_EQ(Shown(last), Covers(covers.size() - last, 14));
    Press("Down");  // already on the last page
    EXPECT_EQ(Counter(), pages + "/" + pages);
    EXPECT_EQ(input->text(), pages) << "the field keeps its text";
}

TEST_F(PageLinYuTest, PicturesOfAPageLeftBeforeTheyArriveAreDropped) {
    pager->FreshScorllImage(answer);
    Press("Down");
    Press("Down");
    EXPECT_EQ(Counter(), "3/" + Pages(covers.size()));
    // SetUp has checked for more than 28 covers, so this unsigned subtraction cannot wrap.
    const auto shown = Shown(std::min<std::size_t>(14, covers.size() - 28));
    EXPECT_EQ(shown, Covers(28, 14));
}

TEST_F(PageLinYuTest, AnEmptyListShowsOneEmptyPage) {
    pager->FreshScorllImage(answer);
    // Fills the tiles first, so that the empty list has something to clear.
    Shown(14);
    pager->FreshScorllImage(std::make_shared<JsonData::MaterialcategoryBookModelData>());
    EXPECT_EQ(Counter(), "1/1");
    // The page count stays at 1 although the record count is 0.
    EXPECT_EQ(pager->coutPage, 1);
    EXPECT_EQ(pager->cout, 0);
    EXPECT_TRUE(Shown(0).empty());
    // Hiding and showing the pager resets the counter; the list stays.
    books->SetActive(false);
    books->SetActive(true);
    EXPECT_EQ(Counter(), "0/0");
}

}  // namespace
}  // namespace menu_test
