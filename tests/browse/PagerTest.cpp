// The desktop pagers over their real pools, with the catalogue of catalog-demo: the page
// arithmetic, the moves and typed page numbers, the pools reused page after page, the waiting
// and broken looks of the tiles, and pictures of pages that are no longer shown.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PagerFixture.h"

namespace menu_test {
namespace {

using browse::tile_picture::Look;
using browse::tile_picture::LookOf;

// Hands the pattern, sample and book pagers the leading records of the demo's lists, then reads
// back the counter, the page number and the tiles. The three pagers differ in record type and in
// where their tiles live, so the tests go through a PoolView, and many of them through a Kind that
// also carries the expected addresses. A tile's name is the full address of its record's picture,
// which lets a page be compared with a plain slice of the address list. A list must be given with
// FreshScorllImage before the Up, Down or typed-page steps mean anything.
class DemoPagerTest : public PagerTest {
  protected:
    void SetUp() override {
        PagerTest::SetUp();
        BootDemoDesktop();
    }

    // A pool with the pager that fills it and the addresses of the records it is given.
    struct Kind {
        PoolView view;
        // The callback holds the fixture's this pointer, so a Kind must not outlive the test that
        // made it.
        std::function<void(std::size_t n)> fill;  // the first n records of the demo's list
        std::vector<std::string> addresses;       // of the whole list, in order
    };
    // Builds the three kinds from the lists the fixture already holds, so it can be called only
    // after SetUp. The picture field of a record is dereferenced without a check, which makes an
    // address in every record of the demo lists a precondition.
    std::vector<Kind> Kinds() {
        std::vector<Kind> kinds;
        Kind p{Patterns(),
               [this](std::size_t n) { patterns->FreshScorllImage(FirstOf(allPatterns, n)); },
               {}};
        for (const auto& m : *allPatterns->data) p.addresses.push_back(JsonData::IP + *m.ImgUrl);
        Kind s{Samples(),
               [this](std::size_t n) { samples->FreshScorllImage(FirstOf(allSamples, n)); },
               {}};
        for (const auto& m : *allSamples->data) s.addresses.push_back(JsonData::IP + *m.ImgUrl);
        Kind b{
            Books(), [this](std::size_t n) { books->FreshScorllImage(FirstOf(allBooks, n)); }, {}};
        // Books keep their picture in CoverImg, where the other two record types use ImgUrl.
        for (const auto& m : *allBooks->data) b.addresses.push_back(JsonData::IP + *m.CoverImg);
        kinds.push_back(std::move(p));
        kinds.push_back(std::move(s));
        kinds.push_back(std::move(b));
        return kinds;
    }
    // Returns the addresses from index from up to, but not including, to. The end is cut to the
    // list's size, so a last page may ask for a full 14. The start is not cut and must lie within
    // the list.
    static std::vector<std::string> Slice(const std::vector<std::string>& all, std::size_t from,
                                          std::size_t to) {
        return {all.begin() + static_cast<std::ptrdiff_t>(from),
                all.begin() + static_cast<std::ptrdiff_t>(std::min(to, all.size()))};
    }
};

TEST_F(DemoPagerTest, PagesOfFourteenThroughEveryPool) {
    struct Case {
        std::size_t records;
        int pages;
        std::size_t onLastPage;
    };
    // The counts sit on both sides of a full page: 14 records still fit on one page, 15 need a
    // second with one tile, and 29 are 14 + 14 + 1, a third page with one tile.
    const Case cases[] = {{1, 1, 1}, {13, 1, 13}, {14, 1, 14}, {15, 2, 1}, {28, 2, 14}, {29, 3, 1}};
    for (const Kind& kind : Kinds()) {
        const PoolView& view = kind.view;
        // These references are taken before the first fill and compared after each case, so a
        // pager that replaced or reordered its tiles would be noticed.
        const std::vector<host::Ref<host::ViewObject>> tiles = view.tiles();
        ASSERT_EQ(tiles.size(), 14u) << view.name;
        host::ViewObject* container = tiles.front()->parent();
        for (const Case& c : cases) {
            SCOPED_TRACE(view.name + " with " + std::to_string(c.records) + " records");
            const std::string pages = std::to_string(c.pages);
            kind.fill(c.records);
            EXPECT_EQ(Counter(view), "1/" + pages);
            EXPECT_TRUE(desktop->Find(view.bar)->activeInHierarchy());
            // The kind's addresses cover the whole demo list, while the pager got c.records of
            // them. The end is therefore limited here as well, because Slice knows just the size
            // of the whole list.
            EXPECT_EQ(Shown(view), Slice(kind.addresses, 0, std::min<std::size_t>(c.records, 14)));
            Press(view, "Up");  // on page 1 already
            EXPECT_EQ(Counter(view), "1/" + pages);
            EXPECT_EQ(view.nowPage(), 1);
            for (int page = 2; page <= c.pages; ++page) {
                Press(view, "Down");
                EXPECT_EQ(Counter(view), std::to_string(page) + "/" + pages);
                // Pages count from 1 and addresses from 0: page 3 starts at 14 * 2 = 28, and with
                // 29 records its slice is the single address 28.
                const std::size_t first = 14 * static_cast<std::size_t>(page - 1);
                EXPECT_EQ(Shown(view),
                          Slice(kind.addresses, first, std::min(first + 14, c.records)));
            }
            // The count covers the current page alone. With 29 records it is 1 on page 3, not 29.
            EXPECT_EQ(view.placed(), static_cast<int>(c.onLastPage));
            Press(view, "Down");  // on the last page already
            EXPECT_EQ(Counter(view), pages + "/" + pages);
            EXPECT_EQ(view.nowPage(), c.pages);
            if (c.pages > 1) {
                Press(view, "Up");
                EXPECT_EQ(Counter(view), std::to_string(c.pages - 1) + "/" + pages);
                // The page before the last is full, so its end needs no limit. With 3 pages it
                // starts at 14 * 1 = 14 and ends at 28.
                const std::size_t first = 14 * static_cast<std::size_t>(c.pages - 2);
                EXPECT_EQ(Shown(view), Slice(kind.addresses, first, first + 14));
            }
            // The same 14 tiles, page after page, and nothing else in the pool.
            EXPECT_EQ(view.tiles(), tiles);
            EXPECT_EQ(container->childCount(), 14u);
            for (const auto& tile : view.tiles()) {
                // A page with fewer than 14 records leaves its spare tiles inactive, and their
                // look is of no interest.
                if (tile->activeSelf()) {
                    EXPECT_EQ(LookOf(tile.Get()), Look::Shown) << tile->name();
                }
            }
        }
    }
}

TEST_F(DemoPagerTest, TypedPageNumbers) {
    for (const Kind& kind : Kinds()) {
        const PoolView& view = kind.view;
        SCOPED_TRACE(view.name);
        kind.fill(40);  // 3 pages
        // Page 2 is the starting point because it is neither the first nor the last of the three.
        // An entry wrongly pulled to the nearest valid page would show as 1/3 or 3/3.
        Press(view, "Down");
        ASSERT_EQ(Counter(view), "2/3");
        // Refused entries are the empty text, zero, negatives, pages past 3, text that is not a
        // number, and a number too large for a 32-bit int. Each must leave both the counter and
        // the page number alone.
        for (const char* typed : {"", "0", "-1", "-2", "4", "99", "x", "2x", "99999999999"}) {
            TypePage(view, typed);
            EXPECT_EQ(Counter(view), "2/3") << '"' << typed << '"';
            EXPECT_EQ(view.nowPage(), 2) << '"' << typed << '"';
        }
        EXPECT_EQ(Shown(view), Slice(kind.addresses, 14, 28));
        TypePage(view, "3");
        EXPECT_EQ(Counter(view), "3/3");
        EXPECT_EQ(Shown(view), Slice(kind.addresses, 28, 40));
        EXPECT_EQ(desktop->Find(view.bar + "/Input")->GetComponent<host::InputField>()->text(), "3")
            << "the field keeps its text";
        // Typing digits and Enter in the field goes to the page.
        desktop->Find(view.bar + "/Input")->GetComponent<host::InputField>()->SetText("");
        // The field still held the 3 of the entry before, so it was emptied first to make the
        // typed 1 its whole text.
        ASSERT_TRUE(harness->Type(view.bar + "/Input", "1")) << "the field takes typed digits";
        EXPECT_EQ(Counter(view), "1/3");
        EXPECT_EQ(Shown(view), Slice(kind.addresses, 0, 14));
    }
}

TEST_F(DemoPagerTest, APageLeftBeforeItsPicturesArriveNeverShowsThem) {
    for (const Kind& kind : Kinds()) {
        const PoolView& view = kind.view;
        SCOPED_TRACE(view.name);
        DownLoadManager::m_cacheDownload.clear();  // every picture comes from the network
        // Three pages are wanted, 42 records if the list has them. The list must have more than
        // 28, or there is no third page and the unsigned records - 28 below would wrap.
        const std::size_t records = std::min<std::size_t>(42, kind.addresses.size());
        kind.fill(records);
        // The two presses follow each other with no wait between them in the test, so the tiles
        // are reused while pictures of pages 1 and 2 can still be on their way.
        Press(view, "Down");
        Press(view, "Down");
        const auto shown = Shown(view);
        EXPECT_EQ(shown, Slice(kind.addresses, 28, records));
        // Each tile holds the picture of its own address.
        for (const auto& tile : view.tiles()) {
            if (!tile->activeSelf()) continue;
            // The download cache is keyed by address, which is the tile's name. A late picture
            // from an earlier page would leave a texture that differs from this record's.
            const auto record = DownLoadManager::GetDownCache(tile->name());
            ASSERT_NE(record, nullptr) << tile->name();
            const auto* image = tile->FindChild("Img")->GetComponent<host::RawImage>();
            EXPECT_EQ(image->texture, record->tx) << tile->name();
        }
        // Late pictures of the pages left behind must not be counted: with 42 records the count is
        // 14.
        EXPECT_EQ(view.placed(), static_cast<int>(records - 28));
    }
}

TEST_F(DemoPagerTest, TilesWaitWithTheirCaptionAndAMissingPictureShowsBroken) {
    for (const Kind& kind : Kinds()) {
        const PoolView& view = kind.view;
        SCOPED_TRACE(view.name);
        // With a picture still in the cache a tile would have no reason to wait, and the Waiting
        // check below would depend on earlier tests.
        DownLoadManager::m_cacheDownload.clear();
        // The pool's name makes the address different for each kind, so no pool asks for one that
        // has already failed for another.
        const std::string missing = "/Image/none/missing-picture-" + view.name + ".jpg";
        if (view.name == "books") {
            auto answer = FirstOf(allBooks, 5);
            (*answer->data)[2].CoverImg = missing;
            books->FreshScorllImage(answer);
        } else {
            auto answer = FirstOf(view.name == "patterns" ? allPatterns : allSamples, 5);
            (*answer->data)[2].ImgUrl = missing;
            if (view.name == "patterns") {
                patterns->FreshScorllImage(answer);
            } else {
                samples->FreshScorllImage(answer);
            }
        }
        // At once: five tiles at their positions, captioned, waiting for their pictures.
        const auto tiles = view.tiles();
        for (std::size_t i = 0; i < 14; ++i) {
            EXPECT_EQ(tiles[i]->activeSelf(), i < 5) << i;
            if (i < 5) {
                // This has to be checked before the Pump below, which gives the pictures time to
                // arrive.
                EXPECT_EQ(LookOf(tiles[i].Get()), Look::Waiting) << i;
                EXPECT_NE(Label(tiles[i].Get()), "") << i;
            }
        }
        EXPECT_EQ(tiles[2]->name(), JsonData::IP + missing);
        ASSERT_TRUE(Pump([&] { return LookOf(tiles[2].Get()) == Look::Broken; }));
        ASSERT_EQ(Shown(view).size(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(LookOf(tiles[i].Get()), i == 2 ? Look::Broken : Look::Shown) << i;
        // The broken tile stays on the page but is not counted as placed: five tiles, four
        // pictures.
        EXPECT_EQ(view.placed(), 4);
    }
}

TEST_F(DemoPagerTest, CaptionsAreTheRecordsNames) {
    patterns->FreshScorllImage(FirstOf(allPatterns, 3));
    samples->FreshScorllImage(FirstOf(allSamples, 3));
    books->FreshScorllImage(FirstOf(allBooks, 3));
    Shown(Patterns());
    for (std::size_t i = 0; i < 3; ++i) {
        // A record without a name is captioned with a dash, here and in the two pools below.
        EXPECT_EQ(Label(MainWindow::uiLists[i].Get()),
                  (*allPatterns->data)[i].PatternNumber.value_or("-"));
        EXPECT_EQ(Label(YangPinControl::GetInstance()->uiLists[i].Get()),
                  (*allSamples->data)[i].SampleName.value_or("-"));
        EXPECT_EQ(Label(LinYuControl::GetInstance()->uiLists[i].Get()),
                  (*allBooks->data)[i].CategoryName.value_or("-"));
    }
}

TEST_F(DemoPagerTest, TheSampleWindowShowsThePoolOfThePagerThatTookAList) {
    host::ViewObject* window = desktop->Find("SampleBrowse");
    EXPECT_FALSE(window->activeSelf()) << "hidden until a pager shows a page";
    EXPECT_TRUE(desktop->Find("Browse")->activeSelf());
    // Reads the object's own switch and not its visibility, so the answer for a pool does not
    // depend on whether its window is open.
    const auto shown = [&](const char* path) { return desktop->Find(path)->activeSelf(); };

    samples->FreshScorllImage(FirstOf(allSamples, 3));
    EXPECT_TRUE(window->activeSelf());
    EXPECT_FALSE(shown("Browse")) << "one result window at a time";
    EXPECT_TRUE(shown("SampleBrowse/Samples"));
    EXPECT_TRUE(shown("SampleBrowse/SamplePager"));
    EXPECT_FALSE(shown("SampleBrowse/Books"));
    EXPECT_FALSE(shown("SampleBrowse/BookPager"));

    // Samples and books share one window, so this list must swap both the pool and the pager bar
    // while the window stays open.
    books->FreshScorllImage(FirstOf(allBooks, 3));
    EXPECT_FALSE(shown("SampleBrowse/Samples"));
    EXPECT_FALSE(shown("SampleBrowse/SamplePager"));
    EXPECT_TRUE(shown("SampleBrowse/Books"));
    EXPECT_TRUE(shown("SampleBrowse/BookPager"));

    patterns->FreshScorllImage(FirstOf(allPatterns, 3));
    EXPECT_TRUE(shown("Browse"));
    EXPECT_FALSE(window->activeSelf());
    EXPECT_EQ(Shown(Patterns()).size(), 3u);
}

TEST_F(DemoPagerTest, EachShowResetsTheCounterAndTheListStays) {
    struct Case {
        PoolView view;
        std::function<void()> fill;
        bool clearsTiles;  // the pattern pager clears the home window's tiles when shown
    };
    const Case cases[] = {
        {Patterns(), [&] { patterns->FreshScorllImage(FirstOf(allPatterns, 20)); }, true},
        {Samples(), [&] { samples->FreshScorllImage(FirstOf(allSamples, 20)); }, false},
        {Books(), [&] { books->FreshScorllImage(FirstOf(allBooks, 20)); }, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.name);
        c.fill();
        ASSERT_EQ(Shown(c.view).size(), 14u);
        // The bar's parent is the window of the pager. Switching it off and on replays what
        // happens when the window is shown, without a new list.
        host::ViewObject* window = desktop->Find(c.view.bar)->parent();
        window->SetActive(false);
        window->SetActive(true);
        EXPECT_EQ(Counter(c.view), "0/0");
        std::size_t shownTiles = 0;
        for (const auto& tile : c.view.tiles()) shownTiles += tile->activeSelf() ? 1 : 0;
        EXPECT_EQ(shownTiles, c.clearsTiles ? 0u : 14u);
        // The counter reads 0/0, yet Down leads to page 2 of 2, so the pager still stands on page
        // 1 of its 20 records. The second page then has 20 - 14 = 6 tiles.
        Press(c.view, "Down");  // the list stayed
        EXPECT_EQ(Counter(c.view), "2/2");
        EXPECT_EQ(Shown(c.view).size(), 6u);
    }
}

}  // namespace
}  // namespace menu_test
