// The pagers in the real desktop home window: the pattern window and the sample window as the
// template builds them, paged with the pointer and the keyboard.
#include <string>
#include <vector>

#include "PagerWindowFixture.h"
#include "browse/DetailBrowser.h"

namespace menu_test {
namespace {

using browse::tile_picture::Look;
using browse::tile_picture::LookOf;

TEST_F(PagerWindowTest, TheTemplateHoldsThePagersPoolsAndBars) {
    EXPECT_EQ(MainWindow::uiLists.size(), 14u);
    EXPECT_EQ(MainWindow::uiLists.front()->parent(),
              harness->Find("MainWindows(Clone)/Browse/Content"));
    EXPECT_EQ(YangPinControl::GetInstance()->uiLists.size(), 14u);
    EXPECT_EQ(LinYuControl::GetInstance()->uiLists.size(), 14u);
    // At start: the pattern window shows its empty state, its bar hidden; the sample window is
    // hidden.
    EXPECT_TRUE(harness->IsShown("Browse/Empty"));
    EXPECT_FALSE(harness->IsShown("Browse/Pager"));
    EXPECT_FALSE(harness->IsShown("SampleBrowse"));
    EXPECT_EQ(harness->TextOf("Browse/BG/Name"), "数字花纹");
    EXPECT_EQ(harness->TextOf("SampleBrowse/BG/Name"), "数字样品");
    // Every tile of the pools has its picture, its state mark over it and its caption.
    for (host::ViewObject* tile :
         {MainWindow::uiLists[0].Get(), YangPinControl::GetInstance()->uiLists[0].Get(),
          LinYuControl::GetInstance()->uiLists[0].Get()}) {
        EXPECT_NE(tile->FindChild("Img"), nullptr);
        EXPECT_NE(tile->FindChild("State"), nullptr);
        EXPECT_NE(tile->FindChild("Name"), nullptr);
    }
}

TEST_F(PagerWindowTest, PatternsPagedWithThePointerAndTheKeyboard) {
    patterns->FreshScorllImage(FirstOf(allPatterns, 30));
    EXPECT_FALSE(harness->IsShown("Browse/Empty"));
    ASSERT_TRUE(harness->IsShown("Browse/Pager"));
    const PoolView view = Patterns();
    EXPECT_EQ(Counter(view), "1/3");
    EXPECT_EQ(Shown(view).size(), 14u);
    for (const auto& tile : MainWindow::uiLists) {
        EXPECT_EQ(LookOf(tile.Get()), Look::Shown);
        EXPECT_FALSE(tile->FindChild("State")->activeSelf()) << "no mark over a picture";
    }
    ASSERT_TRUE(harness->Click("Browse/Pager/Down"));
    EXPECT_EQ(harness->TextOf("Browse/Pager/Count"), "2/3");
    ASSERT_TRUE(harness->Click("Browse/Pager/Up"));
    EXPECT_EQ(harness->TextOf("Browse/Pager/Count"), "1/3");
    ASSERT_TRUE(harness->Type("Browse/Pager/Input", "3"));  // Enter goes to the page
    EXPECT_EQ(harness->TextOf("Browse/Pager/Count"), "3/3");
    EXPECT_EQ(Shown(view).size(), 2u);
    // The field takes digits only.
    harness->Find("Browse/Pager/Input")->GetComponent<host::InputField>()->SetText("");
    ASSERT_TRUE(harness->Type("Browse/Pager/Input", "x2"));
    EXPECT_EQ(harness->TextOf("Browse/Pager/Input"), "2");
    EXPECT_EQ(harness->TextOf("Browse/Pager/Count"), "2/3");
    ASSERT_TRUE(harness->Click("Browse/Pager/Go"));
    EXPECT_EQ(harness->TextOf("Browse/Pager/Count"), "2/3");
}

TEST_F(PagerWindowTest, TheSampleWindowShowsOnePoolAtATime) {
    samples->FreshScorllImage(FirstOf(allSamples, 20));
    ASSERT_TRUE(harness->IsShown("SampleBrowse"));
    EXPECT_FALSE(harness->IsShown("Browse"));
    EXPECT_TRUE(harness->IsShown("SampleBrowse/Samples"));
    EXPECT_FALSE(harness->IsShown("SampleBrowse/Books"));
    EXPECT_EQ(Shown(Samples()).size(), 14u);
    ASSERT_TRUE(harness->Click("SampleBrowse/SamplePager/Down"));
    EXPECT_EQ(harness->TextOf("SampleBrowse/SamplePager/Count"), "2/2");
    EXPECT_EQ(Shown(Samples()).size(), 6u);

    books->FreshScorllImage(FirstOf(allBooks, 3));
    EXPECT_FALSE(harness->IsShown("SampleBrowse/Samples"));
    EXPECT_FALSE(harness->IsShown("SampleBrowse/SamplePager"));
    EXPECT_TRUE(harness->IsShown("SampleBrowse/Books"));
    EXPECT_EQ(harness->TextOf("SampleBrowse/BookPager/Count"), "1/1");
    EXPECT_EQ(Shown(Books()).size(), 3u);

    // The compare button opens the comparison page with two samples in the contrast set.
    ASSERT_TRUE(harness->Click("SampleBrowse/BG/Contrast"));
    EXPECT_FALSE(harness->IsShown("Pages/ContrastPage"));
    JsonData::contrastTexture["a"] = {};
    JsonData::contrastTexture["b"] = {};
    ASSERT_TRUE(harness->Click("SampleBrowse/BG/Contrast"));
    EXPECT_TRUE(harness->IsShown("Pages/ContrastPage"));
}

// A double click on a sample tile opens the sample browser of the window's detail piece with
// the tile's sample; clicks too far apart, or on two tiles, open nothing.
TEST_F(PagerWindowTest, ADoubleClickOnASampleTileOpensTheSampleBrowser) {
    samples->FreshScorllImage(FirstOf(allSamples, 20));
    ASSERT_TRUE(Settle());
    harness->RunFrames(1);
    auto* pool = YangPinControl::GetInstance();
    ASSERT_NE(pool, nullptr);
    host::ViewObject* first = pool->uiLists[0].Get();
    host::ViewObject* second = pool->uiLists[1].Get();
    ASSERT_TRUE(JsonData::cacheData.contains(first->name()));
    const auto click = [](host::ViewObject* tile) { tile->GetComponent<host::Button>()->Press(); };
    click(first);
    click(second);
    EXPECT_FALSE(harness->IsShown("Detail/Sample"));
    click(first);
    harness->RunFrames(40);  // well over 0.3 s of frames
    click(first);
    EXPECT_FALSE(harness->IsShown("Detail/Sample"));
    click(first);
    ASSERT_TRUE(harness->IsShown("Detail/Sample"));
    auto* browser = ImageManagerYangPin::GetInstance();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->urlName, first->name());
    ASSERT_TRUE(Pump([&] { return !browser->pictures().empty(); }));
    EXPECT_EQ(browser->pictures().pictures()[0].material, JsonData::cacheData.at(first->name()));
    EXPECT_TRUE(harness->Click("Detail/Sample/Back"));
    EXPECT_FALSE(harness->IsShown("Detail/Sample"));
}

}  // namespace
}  // namespace menu_test
