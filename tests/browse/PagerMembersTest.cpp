// Every member of the pager design over its view: the pool pagers of the desktop browse area,
// and the collection, search and colour-card pagers over a small view of the kind the later
// screens implement (it keeps the tiles it was asked for); the numbered page buttons of
// PageChangesCollection over the sample pool. With the catalogue of catalog-demo, and a
// recording server for a list far longer than the demo's.
#include <functional>
#include <string>
#include <vector>

#include "PagerFixture.h"
#include "browse/PageChangesCollection.h"
#include "browse/PageCollect.h"
#include "browse/PageColorCard.h"
#include "browse/PageSearch.h"
#include "browse/PagerViews.h"

namespace menu_test {
namespace {

using browse::tile_picture::Look;
using browse::tile_picture::LookOf;
using test_support::ScriptedResponse;

// The tile views of the collections, search and colour-card screens: each keeps, per kind of
// tile, the tiles it shows now (a clear empties them).
class Views : public browse::CollectionView,
              public browse::SearchView,
              public browse::ColorCardView {
  public:
    // Entries stand in the order the pager asked for them, so a comparison checks order as well as
    // content. Both search pagers write into the one list search.
    std::vector<std::string> huaWenCollect, yangPinCollect, colorCollect, search, colorCards;

    void UpdateImageHuaWen() override { huaWenCollect.clear(); }
    void DownImageHuaWen(const std::string& address,
                         const std::shared_ptr<JsonData::MaterialModel>& m) override {
        huaWenCollect.push_back(m ? address : "<none>");
    }
    void UpdateImageYangPin() override { yangPinCollect.clear(); }
    void DownImageYangPin(const std::string& address,
                          const std::shared_ptr<JsonData::MaterialModel>& m) override {
        yangPinCollect.push_back(m ? address : "<none>");
    }
    void InitColorCard() override { colorCollect.clear(); }
    // Cards come without an address, so they are told apart by ColourAtlaId; CardIds turns a
    // missing id into the same empty text.
    void AddColorCardImageHuaWen(const std::shared_ptr<JsonData::ColorData>& card) override {
        colorCollect.push_back(card ? card->ColourAtlaId.value_or("") : "<none>");
    }
    // Clears samples and patterns together, since the two kinds of result share this list.
    void UpdateImage() override { search.clear(); }
    // The prefix records which of the two calls was made; without it a pattern sent through the
    // sample call could pass unnoticed.
    void DownYangPin(const std::string& address,
                     const std::shared_ptr<JsonData::MaterialModel>& m) override {
        search.push_back("sample " + (m ? address : "<none>"));
    }
    void DownHuaWen(const std::string& address,
                    const std::shared_ptr<JsonData::MaterialModel>& m) override {
        search.push_back("pattern " + (m ? address : "<none>"));
    }
    void Init() override { colorCards.clear(); }
    void FreshScorllImageData(const std::shared_ptr<JsonData::ColorData>& card) override {
        colorCards.push_back(card ? card->ColourAtlaId.value_or("") : "<none>");
    }
};

// Each member on its own object Members/<type>, with its bar Members/<type>/Bar (references
// are from the root); the numbered
// page buttons under Members/Numbers.
std::string MembersJson() {
    // The numbered pager sits on the root and gets no page-number field, go button or showPage,
    // unlike the six members added below.
    std::string json = R"({"name": "Members", "rect": {"stretch": true},
  "components": [{"type": "Canvas"}, {"type": "PageChangesCollection",
    "changePages": ["Numbers/1", "Numbers/2", "Numbers/3"],
    "upBtn": "Numbers/Up", "downBtn": "Numbers/Down", "pageCount": "Numbers/Count"}],
  "children": [{"name": "Numbers", "children": [)";
    // The name is compared as a std::string because two const char pointers would compare by
    // address. The first button gets no leading comma, as it opens the array.
    for (const char* name : {"1", "2", "3", "Up", "Down"})
        json +=
            std::string(name == std::string("1") ? "" : ",") + R"({"name": ")" + name +
            R"(", "components": [{"type": "Image"}, {"type": "Button"}], "children": [{"name": "Text", "components": [{"type": "Text"}]}]})";
    json += R"(, {"name": "Count", "components": [{"type": "Text"}]}]})";
    // Each bar path starts below the root, for example PageColorCard/Bar, because the scene's
    // references are resolved from there. The tests look the same bar up through the harness as
    // Members/PageColorCard/Bar.
    for (const char* type : {"PageHuaWenCollect", "PageYangPinCollect", "PageColorCardCollect",
                             "PageYangPinSearch", "PageHuaWenSearch", "PageColorCard"}) {
        const std::string bar = std::string(type) + "/Bar";
        // The leading comma is right for each of the six, as the Numbers object already stands
        // first among the children.
        json += R"(, {"name": ")" + std::string(type) + R"(", "components": [)" +
                PagerComponentJson(type, bar) + R"(], "children": [)" + PagerBarJson(bar, 0) + "]}";
    }
    return json + "]}";
}

class PagerMembersTest : public PagerTest {
  protected:
    void SetUp() override {
        PagerTest::SetUp();
        BootDemoDesktop();
        // Attached before the members are loaded and get their first frame, so a pager that
        // reaches for its view while starting finds this one.
        browse::CollectionView::Attach(&views);
        browse::SearchView::Attach(&views);
        browse::ColorCardView::Attach(&views);
        std::string error;
        members = harness->LoadJson(MembersJson(), nullptr, &error);
        ASSERT_NE(members, nullptr) << error;
        harness->RunFrames(1);
        cards =
            Ask<JsonData::ColorList>([&](auto cb) { return net->PostColorCard(cb, 46, 47, 0); });
        ASSERT_TRUE(cards && cards->data);
        // Twenty cards give a full page of 14 and a second page of 6, the same shape as the 20
        // records taken from the other lists.
        ASSERT_GE(cards->data->size(), 20u);
        // NumberedPageButtons copies records 10 to 59 by iterator, which needs at least 60
        // samples.
        ASSERT_GE(allSamples->data->size(), 60u);
    }
    // The views are attached by address and live inside this fixture, so they are detached before
    // it is destroyed; otherwise the next test could be left with a dangling pointer.
    void TearDown() override {
        browse::CollectionView::Detach(&views);
        browse::SearchView::Detach(&views);
        browse::ColorCardView::Detach(&views);
        PagerTest::TearDown();
    }
    // Counter reads just the bar of a PoolView, so the three functions are left empty. Such a view
    // must not go to Shown, because calling an empty std::function throws.
    std::string CounterAt(const std::string& bar) { return Counter({bar, bar, {}, {}, {}}); }
    void PressAt(const std::string& bar, const char* button) {
        Press({bar, bar, {}, {}, {}}, button);
    }
    // Takes records from up to but not including to, cut at the end of the list. The prefix goes
    // before the whole address, to match the entries that Views writes for searches.
    std::vector<std::string> Addresses(const JsonData::ThreeData& list, std::size_t from,
                                       std::size_t to, const std::string& prefix = "") {
        std::vector<std::string> out;
        for (std::size_t i = from; i < to && i < list.data->size(); ++i)
            out.push_back(prefix + JsonData::IP + *(*list.data)[i].ImgUrl);
        return out;
    }
    std::vector<std::string> CardIds(std::size_t from, std::size_t to) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < to && i < cards->data->size(); ++i)
            out.push_back((*cards->data)[i].ColourAtlaId.value_or(""));
        return out;
    }
    // Unlike Shown, this does not wait for anything, so callers settle the scene first.
    std::vector<std::string> PoolNames(const std::vector<host::Ref<host::ViewObject>>& tiles) {
        std::vector<std::string> names;
        for (const auto& tile : tiles)
            if (tile->activeSelf()) names.push_back(tile->name());
        return names;
    }

    Views views;
    host::ViewObject* members = nullptr;
    std::shared_ptr<JsonData::ColorList> cards;
};

// A member: how to give it the first n records or an empty list, what its view shows, and
// what an empty list leaves.
struct Member {
    std::string name;
    std::string bar;
    std::function<void(bool empty)> fill;  // 20 records, or an empty list
    // For a pool this settles the scene and reads the names of the active tiles; for the other
    // members it returns what Views has recorded.
    std::function<std::vector<std::string>()> shown;
    // Half-open range of record indexes: 14 to 20 means the six records of the second page.
    std::function<std::vector<std::string>(std::size_t from, std::size_t to)> expected;
    std::function<std::int32_t()> coutPage;
    // Text that follows the numbers in the counter, empty for the members that show the numbers
    // alone.
    std::string suffix;
    std::string emptyCounter;  // empty: the counter stays as it was
    int emptyPages;            // coutPage after an empty list
    // True for PageLinYu alone; the other rows keep the tiles of the page they were on.
    bool emptyClearsView;
};

// Runs one script over nine pagers: 20 records, a step to page 2, an empty list, then two attempts
// to move. The rows of the table hold what differs between the members, so a new pager needs a row
// and no new steps.
TEST_F(PagerMembersTest, EveryMemberPagesItsListAndTreatsAnEmptyListAsItsOwn) {
    auto* huaWenCollect = PageHuaWenCollect::GetInstance();
    auto* yangPinCollect = PageYangPinCollect::GetInstance();
    auto* colorCollect = PageColorCardCollect::GetInstance();
    auto* yangPinSearch = PageYangPinSearch::GetInstance();
    auto* huaWenSearch = PageHuaWenSearch::GetInstance();
    auto* colorCard = PageColorCard::GetInstance();
    ASSERT_TRUE(huaWenCollect && yangPinCollect && colorCollect && yangPinSearch && huaWenSearch &&
                colorCard);
    const auto materials = [](const std::shared_ptr<JsonData::ThreeData>& all, bool empty) {
        return empty ? std::make_shared<JsonData::ThreeData>() : FirstOf(all, 20);
    };
    const auto cardList = [&](bool empty) {
        return empty ? std::make_shared<JsonData::ColorList>() : FirstOf(cards, 20);
    };
    // The returned function outlives this call, so it copies the list pointer and the prefix.
    // Capturing them by reference would leave it with a dangling default prefix.
    const auto materialRange = [&](const std::shared_ptr<JsonData::ThreeData>& all,
                                   const std::string& prefix = "") {
        return [=, this](std::size_t from, std::size_t to) {
            return Addresses(*all, from, to, prefix);
        };
    };
    // This local name hides the fixture's books pager, which is why the table writes this->books.
    // There is no cut at the list end: the demo has more than 29 books and the table asks for at
    // most 20.
    const auto books = [&](std::size_t from, std::size_t to) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < to; ++i)
            out.push_back(JsonData::IP + *(*allBooks->data)[i].CoverImg);
        return out;
    };
    // Wraps a pool so that it reads like a recorded view. The tiles are fetched at each call,
    // after settling, so the result reflects the page just turned to.
    const auto poolShown =
        [&](const std::function<std::vector<host::Ref<host::ViewObject>>()>& tiles) {
            return [=, this] {
                EXPECT_TRUE(Settle());
                return PoolNames(tiles());
            };
        };
    const Member table[] = {
        {"PageHuaWen", "Browse/Pager",
         [&](bool e) { patterns->FreshScorllImage(materials(allPatterns, e)); },
         poolShown([] { return MainWindow::uiLists; }), materialRange(allPatterns),
         [&] { return patterns->coutPage; }, "", "", 2, false},
        {"PageYangPin", "SampleBrowse/SamplePager",
         [&](bool e) { samples->FreshScorllImage(materials(allSamples, e)); },
         poolShown([] { return YangPinControl::GetInstance()->uiLists; }),
         materialRange(allSamples), [&] { return samples->coutPage; }, "", "", 2, false},
        {"PageLinYu", "SampleBrowse/BookPager",
         [&](bool e) {
             this->books->FreshScorllImage(
                 e ? std::make_shared<JsonData::MaterialcategoryBookModelData>()
                   : FirstOf(allBooks, 20));
         },
         poolShown([] { return LinYuControl::GetInstance()->uiLists; }), books,
         [&] { return this->books->coutPage; }, "", "1/1", 1, true},
        {"PageHuaWenCollect", "Members/PageHuaWenCollect/Bar",
         [&](bool e) { huaWenCollect->FreshScorllImage(materials(allPatterns, e)); },
         [&] { return views.huaWenCollect; }, materialRange(allPatterns),
         [&] { return huaWenCollect->coutPage; }, "", "", 2, false},
        {"PageYangPinCollect", "Members/PageYangPinCollect/Bar",
         [&](bool e) { yangPinCollect->FreshScorllImage(materials(allSamples, e)); },
         [&] { return views.yangPinCollect; }, materialRange(allSamples),
         [&] { return yangPinCollect->coutPage; }, "", "", 2, false},
        {"PageColorCardCollect", "Members/PageColorCardCollect/Bar",
         [&](bool e) { colorCollect->FreshScorllImage(cardList(e)); },
         [&] { return views.colorCollect; },
         [&](std::size_t a, std::size_t b) { return CardIds(a, b); },
         [&] { return colorCollect->coutPage; }, "", "", 2, false},
        {"PageYangPinSearch", "Members/PageYangPinSearch/Bar",
         [&](bool e) { yangPinSearch->FreshScorllImage(materials(allSamples, e)); },
         [&] { return views.search; }, materialRange(allSamples, "sample "),
         [&] { return yangPinSearch->coutPage; }, "", "0/0", 2, false},
        {"PageHuaWenSearch", "Members/PageHuaWenSearch/Bar",
         [&](bool e) { huaWenSearch->FreshScorllImage(materials(allPatterns, e)); },
         [&] { return views.search; }, materialRange(allPatterns, "pattern "),
         [&] { return huaWenSearch->coutPage; }, "页", "0/0页", 2, false},
        {"PageColorCard", "Members/PageColorCard/Bar",
         [&](bool e) { colorCard->FreshScorllImage(cardList(e)); },
         [&] { return views.colorCards; },
         [&](std::size_t a, std::size_t b) { return CardIds(a, b); },
         [&] { return colorCard->coutPage; }, "", "", 2, false},
    };
    // Order matters for the two search rows, which share views.search: the pattern search starts
    // with the last sample page still recorded, and passes only if its own page clears that first.
    for (const Member& m : table) {
        SCOPED_TRACE(m.name);
        m.fill(false);
        EXPECT_EQ(CounterAt(m.bar), "1/2" + m.suffix);
        EXPECT_EQ(m.shown(), m.expected(0, 14));
        PressAt(m.bar, "Down");
        EXPECT_EQ(CounterAt(m.bar), "2/2" + m.suffix);
        // Page 2 holds the remaining 20 - 14 = 6 records, so this also checks that the 14 entries
        // of page 1 were cleared.
        EXPECT_EQ(m.shown(), m.expected(14, 20));

        // The empty list comes while page 2 is open, so a counter that is kept, 2/2, can be told
        // from one that is reset.
        m.fill(true);
        const std::string counter = m.emptyCounter.empty() ? "2/2" + m.suffix : m.emptyCounter;
        EXPECT_EQ(CounterAt(m.bar), counter);
        EXPECT_EQ(m.coutPage(), m.emptyPages);
        // Saved as the baseline for the moves below, which must leave the view exactly as the
        // empty list left it.
        const auto shown = m.shown();
        EXPECT_EQ(shown, m.emptyClearsView ? std::vector<std::string>{} : m.expected(14, 20));
        // The list is empty now: no move pages through it, whatever the counter still shows.
        PressAt(m.bar, "Up");
        // Page 1 existed in the old list, so a pager that still held its 20 records would go back
        // to it here.
        TypePage({m.name, m.bar, {}, {}, {}}, "1");
        EXPECT_EQ(CounterAt(m.bar), counter);
        EXPECT_EQ(m.shown(), shown);
    }
}

TEST_F(PagerMembersTest, ShowingAPagerThatUsesTheHomeTilesClearsThem) {
    const struct {
        const char* pager;
        bool clears;
        const char* counter;
    } cases[] = {
        {"PageHuaWenCollect", true, "0/0"}, {"PageYangPinCollect", false, "0/0"},
        {"PageYangPinSearch", true, "0/0"}, {"PageHuaWenSearch", true, "0/0页"},
        {"PageColorCard", false, "0/0"},    {"PageColorCardCollect", false, "0/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pager);
        // Filled again for each case, because a pager that clears the home tiles would leave
        // nothing for the next one to be tested against.
        patterns->FreshScorllImage(FirstOf(allPatterns, 5));
        ASSERT_EQ(Shown(Patterns()).size(), 5u);
        host::ViewObject* pager = members->FindChild(c.pager);
        // A mark that no pager writes: the counter can match afterwards only if showing the pager
        // wrote it.
        harness->Find(std::string("Members/") + c.pager + "/Bar/Count")
            ->GetComponent<host::Text>()
            ->text = "-";
        pager->SetActive(false);
        pager->SetActive(true);
        EXPECT_EQ(CounterAt(std::string("Members/") + c.pager + "/Bar"), c.counter);
        std::size_t shownTiles = 0;
        // Five active tiles mean the home pool was left alone, none that showing the pager cleared
        // it.
        for (const auto& tile : MainWindow::uiLists) shownTiles += tile->activeSelf() ? 1 : 0;
        EXPECT_EQ(shownTiles, c.clears ? 0u : 5u);
    }
}

TEST_F(PagerMembersTest, NumberedPageButtons) {
    auto* pager = PageChangesCollection::GetInstance();
    ASSERT_NE(pager, nullptr);
    const auto label = [&](int i) {
        return Label(pager->changePages[static_cast<std::size_t>(i)].Get(), "Text");
    };
    const auto labels = [&] { return label(0) + "," + label(1) + "," + label(2); };
    // Finds the selected button by its colour and checks that the other signs agree: the larger
    // scale, exactly one highlighted button, and selectBtn pointing at the same object.
    const auto selected = [&] {
        int index = -1, highlighted = 0;
        for (int i = 0; i < 3; ++i) {
            host::ViewObject* b = pager->changePages[static_cast<std::size_t>(i)].Get();
            const bool cyan =
                b->GetComponent<host::Image>()->color == PageChangesCollection::kSelected;
            EXPECT_EQ(b->localScale().x, cyan ? 1.3f : 1.0f);
            if (cyan) {
                index = i;
                ++highlighted;
            }
        }
        EXPECT_EQ(highlighted, 1);
        EXPECT_EQ(pager->selectBtn.Get(),
                  pager->changePages[static_cast<std::size_t>(index)].Get());
        return index;
    };
    const PoolView pool = Samples();
    // Compares the sample pool, which this pager shares with PageYangPin, with records from up to
    // but not including to.
    const auto page = [&](std::size_t from, std::size_t to) {
        EXPECT_TRUE(Settle());
        EXPECT_EQ(PoolNames(pool.tiles()), Addresses(*allSamples, from, to));
    };
    // The index is the button's place from 0, not its page: tap(0) opens page 3 while the labels
    // read 3,4,5.
    const auto tap = [&](int i) {
        pager->changePages[static_cast<std::size_t>(i)]->GetComponent<host::Button>()->Press();
    };
    const auto counter = [&] { return CounterAt("Members/Numbers"); };

    EXPECT_EQ(labels(), "1,2,3");
    // Ten samples: one page; the buttons past it and the moves do nothing.
    pager->FreshScorllImage(FirstOf(allSamples, 10));
    EXPECT_EQ(pager->pageTotal, 1);
    EXPECT_EQ(counter(), "1/1页");
    EXPECT_EQ(selected(), 0);
    page(0, 10);
    // Button 2 stands for a page past the single one, so neither it nor Down may move the
    // selection or the labels.
    tap(1);
    PressAt("Members/Numbers", "Down");
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(labels(), "1,2,3");
    page(0, 10);

    // Fifty more are added to the ten: 60 records, 5 pages, from the first button again.
    auto more = std::make_shared<JsonData::ThreeData>(*allSamples);
    // Starts at record 10, where the first list ended, so that the joined list equals the first 60
    // samples and the page checks can use plain indexes into allSamples.
    more->data->assign(allSamples->data->begin() + 10, allSamples->data->begin() + 60);
    tap(0);
    // A second list is added to the one held, not put in its place: 10 + 50 gives 60, and 60 / 14
    // rounds up to 5 pages.
    pager->FreshScorllImage(more);
    EXPECT_EQ(pager->cout, 60);
    EXPECT_EQ(pager->pageTotal, 5);
    EXPECT_EQ(counter(), "1/5页");
    page(0, 14);
    tap(2);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(counter(), "3/5页");
    page(28, 42);
    // With the last button selected, Down moves the labels by one and the selection stays where it
    // is, so the third button now stands for page 4, records 42 to 55.
    PressAt("Members/Numbers", "Down");
    EXPECT_EQ(labels(), "2,3,4");
    EXPECT_EQ(selected(), 2);
    page(42, 56);
    PressAt("Members/Numbers", "Down");
    EXPECT_EQ(labels(), "3,4,5");
    page(56, 60);
    EXPECT_EQ(counter(), "5/5页");
    PressAt("Members/Numbers", "Down");  // the last button stands for the last page
    EXPECT_EQ(labels(), "3,4,5");
    // The first button reads 3 by now, so this opens page 3, records 28 to 41.
    tap(0);
    EXPECT_EQ(selected(), 0);
    page(28, 42);
    // The mirror of Down: with the first button selected, each Up lowers the labels by one, from
    // 3,4,5 through 2,3,4 to 1,2,3.
    PressAt("Members/Numbers", "Up");
    PressAt("Members/Numbers", "Up");
    EXPECT_EQ(labels(), "1,2,3");
    page(0, 14);
    PressAt("Members/Numbers", "Up");  // the first button stands for page 1
    EXPECT_EQ(labels(), "1,2,3");
    EXPECT_EQ(counter(), "1/5页");
    // Shown again: the selection stays highlighted.
    members->SetActive(false);
    // selected() checks colour, scale and selectBtn together, so all three have to survive the
    // hiding.
    members->SetActive(true);
    EXPECT_EQ(selected(), 0);
}

// Answers the demo never gives: a list of 10,000 samples in one answer.
class LongListTest : public PagerTest {
  protected:
    static constexpr const char* kNone = R"({"data":[]})";
    void SetUp() override {
        PagerTest::SetUp();
        recorder = std::make_unique<test_support::RecordingHttpServer>();
        recorder->SetResponse(
            "/api/service/token",
            ScriptedResponse::Body(
                R"({"access_token":"a1","token_type":"bearer","expires_in":3600,"refresh_token":"r1"})"));
        recorder->SetResponse("/api/service/stuffs-child", ScriptedResponse::Body(kNone));
        // Paths without an answer of their own, the pictures among them, get a 404; the broken
        // marks in the test below depend on it.
        recorder->SetDefaultResponse(ScriptedResponse::Status(404, "Not Found", "{}"));
        std::string body = R"({"data":[)";
        // Ids count from 1 but names and pictures from 0, so the record with id 1 has /pic/s0.jpg
        // and the last picture is s9999.
        for (int i = 0; i < 10000; ++i) {
            if (i) body += ',';
            body += R"({"id":)" + std::to_string(i + 1) + R"(,"SampleName":"S)" +
                    std::to_string(i) + R"(","ImgUrl":"/pic/s)" + std::to_string(i) + R"(.jpg"})";
        }
        body += "]}";
        recorder->SetResponse("/api/service/stuffs-materials", ScriptedResponse::Body(body));
        // Set before Boot, so that the requests made while starting already go to the recording
        // server.
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(recorder->BaseUrl()));
        Boot({1440, 810});
        ASSERT_TRUE(Settle());
        // Loads the scene without asking for the demo's lists, whose size checks this server's
        // answers are not meant to meet.
        LoadDesktop();
    }
};

TEST_F(LongListTest, TenThousandSamplesShowFourteenAtATimeInTheSameTiles) {
    const auto list = AskSamples();
    ASSERT_TRUE(list && list->data);
    ASSERT_EQ(list->data->size(), 10000u);
    // If the 50 were used as it stands there would be 200 pages; cut to the 14 tiles, 10000 / 14
    // rounds up to 715.
    samples->showPage = 50;  // more than the pool holds: pages of 14
    const PoolView view = Samples();
    // A copy of the tile references, kept to show at the end that the same objects served both
    // pages.
    const auto tiles = view.tiles();
    samples->FreshScorllImage(list);
    EXPECT_EQ(samples->cout, 10000);
    EXPECT_EQ(Counter(view), "1/715");
    const auto shown = Shown(view);
    ASSERT_EQ(shown.size(), 14u);
    EXPECT_EQ(shown.back(), JsonData::IP + "/pic/s13.jpg");
    // No picture is served: every tile shows the broken mark, and none is missing.
    for (const auto& tile : tiles) EXPECT_EQ(LookOf(tile.Get()), Look::Broken) << tile->name();
    // Page 715 starts at index 714 * 14 = 9996, which leaves four records, s9996 to s9999.
    TypePage(view, "715");
    EXPECT_EQ(Counter(view), "715/715");
    EXPECT_EQ(Shown(view), (std::vector<std::string>{
                               JsonData::IP + "/pic/s9996.jpg", JsonData::IP + "/pic/s9997.jpg",
                               JsonData::IP + "/pic/s9998.jpg", JsonData::IP + "/pic/s9999.jpg"}));
    EXPECT_EQ(view.tiles(), tiles);
    // The grid must hold no further children either, which would reveal tiles created outside the
    // pool's list.
    EXPECT_EQ(tiles.front()->parent()->childCount(), 14u);
    // Only the pictures of the pages shown were asked for.
    std::size_t pictures = 0;
    for (const auto& r : recorder->Requests()) pictures += r.path.rfind("/pic/", 0) == 0 ? 1 : 0;
    // 14 for page 1 and 4 for page 715. A higher count would mean that skipped pages were fetched
    // or a picture was asked for twice.
    EXPECT_EQ(pictures, 18u);
}

}  // namespace
}  // namespace menu_test
