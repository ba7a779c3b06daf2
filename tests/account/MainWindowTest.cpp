// The desktop home window's tiles, pages and double click, and the phone main window's
// company-information tables, with the real templates.
#include "AccountFixture.h"
#include "shell/BackStack.h"

namespace account_test {
namespace {

// Loads the desktop home window template by itself, without a service or a login. The tiles, the
// counter and the callbacks are static members of MainWindow, so the tests reach them through the
// class and depend on the reset in AccountTest::SetUp.
class MainWindowTest : public AccountTest {
  protected:
    void SetUp() override {
        // Has to come first: it registers the components that loading the template needs and
        // resets the static state the window then fills.
        AccountTest::SetUp();
        UseLayout("desktop");
        harness = std::make_unique<host::Harness>(host::Vec2{1440, 810});
        std::string error;
        root = harness->Load("Window/Main/MainWindows", nullptr, &error);
        ASSERT_NE(root, nullptr) << error;
        harness->RunFrames(1);
        window = root->GetComponent<MainWindow>();
        ASSERT_NE(window, nullptr);
    }
    // Makes a record with a one-pixel picture of four bytes. step is the tile position; DownData
    // turns url into the tile's name and number into its Name text.
    static MainWindow::DownCache Record(const std::string& url, const std::string& number,
                                        int step) {
        MainWindow::DownCache c;
        c.url = url;
        c.step = step;
        c.mt = std::make_shared<JsonData::MaterialModel>();
        c.mt->PatternNumber = number;
        c.tx = std::make_shared<host::Picture>(1, 1, std::vector<std::uint8_t>(4, 255));
        return c;
    }
    bool PageShown(size_t i) { return window->pages.at(i)->activeSelf(); }
    std::string NameText(host::ViewObject* tile) {
        return tile->Find("Name")->GetComponent<host::Text>()->text;
    }

    host::ViewObject* root = nullptr;
    MainWindow* window = nullptr;
};

TEST_F(MainWindowTest, FourteenHiddenTilesInTheContentGrid) {
    ASSERT_EQ(MainWindow::uiLists.size(), 14u);
    EXPECT_EQ(window->parentUi.Get(), root->Find("Browse/Content"));
    for (size_t i = 0; i < 14; ++i) {
        host::ViewObject* tile = MainWindow::uiLists[i].Get();
        ASSERT_NE(tile, nullptr);
        // Initial names, 0.jpg to 13.jpg; DownData replaces them with the record's url.
        EXPECT_EQ(tile->name(), std::to_string(i) + ".jpg");
        EXPECT_EQ(tile->parent(), window->parentUi.Get());
        EXPECT_FALSE(tile->activeSelf());
    }
    EXPECT_EQ(MainWindow::daTu.Get(), window->dt.Get());
    EXPECT_EQ(MainWindow::daTuYangPin.Get(), window->dtYP.Get());
    EXPECT_EQ(window->pages.size(), 7u);
}

// step picks the tile, while stepImg counts the tiles filled since the last UpdateImage. At 14 the
// grid is full and further records are dropped.
TEST_F(MainWindowTest, FifteenthDownDataIsIgnoredUntilUpdateImage) {
    for (int i = 0; i < 14; ++i) {
        auto r = Record("http://x/" + std::to_string(i) + ".jpg", "P" + std::to_string(i), i);
        MainWindow::DownData(r);
    }
    EXPECT_EQ(MainWindow::stepImg, 14);
    host::ViewObject* first = MainWindow::uiLists[0].Get();
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->name(), "http://x/0.jpg");
    EXPECT_EQ(NameText(first), "P0");
    EXPECT_NE(first->Find("Img")->GetComponent<host::RawImage>()->texture, nullptr);

    // Position 0 is a valid one, so only the full count can turn this record away.
    auto extra = Record("http://x/late.jpg", "LATE", 0);
    MainWindow::DownData(extra);
    EXPECT_EQ(first->name(), "http://x/0.jpg");
    EXPECT_EQ(MainWindow::stepImg, 14);

    MainWindow::UpdateImage();
    EXPECT_EQ(MainWindow::stepImg, 0);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->Find("Img")->GetComponent<host::RawImage>()->texture, nullptr);
    MainWindow::DownData(extra);
    EXPECT_EQ(first->name(), "http://x/late.jpg");

    // A position outside the grid has no tile: nothing happens.
    auto outside = Record("http://x/out.jpg", "OUT", 14);
    MainWindow::DownData(outside);
    auto negative = Record("http://x/neg.jpg", "NEG", -1);
    MainWindow::DownData(negative);
    // Still 1 from the late record: positions 14 and -1 lie outside 0 to 13 and must not be
    // counted either.
    EXPECT_EQ(MainWindow::stepImg, 1);
}

struct ClickGap {
    double seconds;
    bool opens;
};

class DoubleClickTest : public MainWindowTest, public ::testing::WithParamInterface<ClickGap> {};

TEST_P(DoubleClickTest, TwoClicksOnATile) {
    std::vector<std::string> asked;
    // Captures a local by reference, so the callback must not run after this body has ended.
    MainWindow::downBigMap = [&](const std::string& name) { asked.push_back(name); };
    auto r = Record("http://x/a.jpg", "A", 0);
    MainWindow::DownData(r);
    // Taken after DownData, which renames the tile and so changes its path.
    const std::string path = MainWindow::uiLists[0]->Path();
    ASSERT_TRUE(harness->Click(path));
    harness->Advance(GetParam().seconds);
    ASSERT_TRUE(harness->Click(path));
    EXPECT_EQ(PageShown(6), GetParam().opens);
    // Asked once per double click, not once per click, and with the tile's url.
    EXPECT_EQ(asked.size(), GetParam().opens ? 1u : 0u);
    if (GetParam().opens) {
        EXPECT_EQ(asked[0], "http://x/a.jpg");
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, DoubleClickTest,
                         ::testing::Values(ClickGap{0.2, true}, ClickGap{0.4, false}));

TEST_F(MainWindowTest, ContrastButtonNeedsTwoEntries) {
    // The entries are empty because only their number decides: one leaves the page closed, two
    // open it.
    JsonData::contrastTexture.emplace("http://x/1.jpg", JsonData::ContrastData{});
    ASSERT_TRUE(harness->Click(root->Find("TopBar/Contrast")->Path()));
    EXPECT_FALSE(PageShown(5));
    JsonData::contrastTexture.emplace("http://x/2.jpg", JsonData::ContrastData{});
    ASSERT_TRUE(harness->Click(root->Find("TopBar/Contrast")->Path()));
    EXPECT_TRUE(PageShown(5));

    // Clearing empties the pictures and their texts but not the contrast set.
    auto* first = window->contrastImgs.at(0).Get();
    // Filled by hand, so that Cancel has a picture and texts to clear.
    first->texture = std::make_shared<host::Picture>(1, 1, std::vector<std::uint8_t>(4, 255));
    first->viewObject()->Find("SampleName")->GetComponent<host::Text>()->text = "n";
    first->viewObject()->Find("SampleNumber")->GetComponent<host::Text>()->text = "1";
    ASSERT_TRUE(harness->Click(root->Find("Pages/ContrastPage/Cancel")->Path()));
    EXPECT_EQ(first->texture, nullptr);
    EXPECT_EQ(first->viewObject()->Find("SampleName")->GetComponent<host::Text>()->text, "");
    EXPECT_EQ(first->viewObject()->Find("SampleNumber")->GetComponent<host::Text>()->text, "");
    EXPECT_EQ(JsonData::contrastTexture.size(), 2u);
}

TEST_F(MainWindowTest, SettingsButtonOpensTheSettingsPage) {
    ASSERT_TRUE(harness->Click(root->Find("TopBar/Set")->Path()));
    EXPECT_TRUE(PageShown(3));
}

// Every page that a control opens leaves by its own back control and by going back one
// level; the levels are left in the order they were opened.
TEST_F(MainWindowTest, EveryOpenedPageLeavesByItsBackControlAndByBack) {
    // The stack is shared between tests; a level left by an earlier one would spoil the last
    // check, which expects an empty stack.
    shell::BackStack::Clear();
    JsonData::contrastTexture.emplace("http://x/1.jpg", JsonData::ContrastData{});
    JsonData::contrastTexture.emplace("http://x/2.jpg", JsonData::ContrastData{});
    struct Opening {
        size_t page;
        std::function<void()> open;
    };
    const std::vector<Opening> openings = {
        {MainWindow::kSetPage,
         [&] { ASSERT_TRUE(harness->Click(root->Find("TopBar/Set")->Path())); }},
        {MainWindow::kContrastPage,
         [&] { ASSERT_TRUE(harness->Click(root->Find("TopBar/Contrast")->Path())); }},
        {MainWindow::kProofingPage, [&] { window->EnterProofingOnClick(nullptr); }},
        {MainWindow::kBigMapPage,
         [&] {
             // No virtual time passes between the two calls, so they count as a double click.
             window->DoubleOnClick(nullptr);
             window->DoubleOnClick(nullptr);
         }},
    };
    // Opens each page twice, to leave it once by its own control and once through BackStack.
    for (const Opening& o : openings) {
        SCOPED_TRACE(window->pages[o.page]->name());
        o.open();
        // An ASSERT inside an open function leaves only that function, so a failed click has to be
        // caught here as well.
        ASSERT_TRUE(PageShown(o.page));
        const std::string back = window->pages[o.page]->Path() + "/Back";
        ASSERT_TRUE(harness->IsShown(back));
        ASSERT_TRUE(harness->Click(back));
        EXPECT_FALSE(PageShown(o.page));
        o.open();
        EXPECT_TRUE(shell::BackStack::Back());
        EXPECT_FALSE(PageShown(o.page));
    }
    // Settings, then the big picture over it: back leaves the big picture first.
    openings[0].open();
    openings[3].open();
    EXPECT_TRUE(shell::BackStack::Back());
    EXPECT_FALSE(PageShown(MainWindow::kBigMapPage));
    EXPECT_TRUE(PageShown(MainWindow::kSetPage));
    EXPECT_TRUE(shell::BackStack::Back());
    EXPECT_FALSE(PageShown(MainWindow::kSetPage));
    // False means no level is left: the back controls must have removed theirs as well as hidden
    // the page.
    EXPECT_FALSE(shell::BackStack::Back());
}

// addScorllImage is the way to the strip; while it is unset the record is dropped and not sent to
// the grid, though 3 is a valid tile position.
TEST_F(MainWindowTest, DownDataYangPinGoesToTheSampleStripOnlyWhenThereIsOne) {
    auto r = Record("http://x/s.jpg", "S", 3);
    MainWindow::DownDataYangPin(r);  // no strip: nothing happens
    EXPECT_EQ(MainWindow::stepImg, 0);
    EXPECT_FALSE(MainWindow::uiLists[3]->activeSelf());
    std::string got;
    MainWindow::addScorllImage = [&](MainWindow::DownCache& d) { got = d.url; };
    MainWindow::DownDataYangPin(r);
    EXPECT_EQ(got, "http://x/s.jpg");
}

// ---- the phone main window

JsonData::CompanyInformation Entry(int id, int nodeType, const char* title,
                                   std::optional<std::string> english) {
    JsonData::CompanyInformation e;
    e.CompanyInformationId = id;
    e.NodeType = nodeType;
    e.Title = title;
    e.Title_English = std::move(english);
    return e;
}

// The phone main window on a harness of its own, or null (with the failure recorded).
host::ViewObject* LoadPhoneMainWindow(std::unique_ptr<host::Harness>& harness) {
    // Comes before the load, since it decides which folder the same template path is found in:
    // phone here, desktop in MainWindowTest.
    UseLayout("phone");
    harness = std::make_unique<host::Harness>();
    std::string error;
    host::ViewObject* root = harness->Load("Window/Main/MainWindows", nullptr, &error);
    // EXPECT, since a fatal ASSERT cannot be used in a function that returns a value; callers must
    // check for null themselves.
    EXPECT_NE(root, nullptr) << error;
    return root;
}

TEST_F(AccountTest, PhoneMainWindowKeepsTheFirstEntryOfAnIdAndEmptyMissingEnglishTitles) {
    host::ViewObject* root = LoadPhoneMainWindow(harness);
    ASSERT_NE(root, nullptr);
    auto* w = root->GetComponent<Phone_MainWindow>();
    ASSERT_NE(w, nullptr);
    auto answer = std::make_shared<JsonData::GetCompanyInformationData>();
    // Ids 5, 5 and 9: the second 5 is dropped, leaving two keys. inforCompanyIDs is keyed by the
    // number and the title tables by its text, so 5 maps to node type 1 and "5" to 简介.
    answer->data = std::vector<JsonData::CompanyInformation>{Entry(5, 1, "简介", "About"),
                                                             Entry(5, 2, "重复", "Duplicate"),
                                                             Entry(9, 2, "视频", std::nullopt)};
    w->BuildCompanyInformation(answer, {});
    EXPECT_EQ(JsonData::inforCompanyIDs.size(), 2u);
    EXPECT_EQ(JsonData::inforCompanyIDs.at(5), 1);
    EXPECT_EQ(JsonData::inforCompanyIDs.at(9), 2);
    EXPECT_EQ(JsonData::chineseDicCompany.at("5"), "简介");
    EXPECT_EQ(JsonData::englishDicCompany.at("5"), "About");
    EXPECT_EQ(JsonData::chineseDicCompany.at("9"), "视频");
    // A missing English title is stored as empty text, so both title tables keep the same keys.
    EXPECT_EQ(JsonData::englishDicCompany.at("9"), "");
    // A later answer never replaces what is there.
    auto later = std::make_shared<JsonData::GetCompanyInformationData>();
    later->data = std::vector<JsonData::CompanyInformation>{Entry(5, 2, "新", "New")};
    w->BuildCompanyInformation(later, {});
    EXPECT_EQ(JsonData::chineseDicCompany.at("5"), "简介");
    EXPECT_EQ(JsonData::inforCompanyIDs.at(5), 1);
    // A null answer has no result to compare; the call just has to return.
    w->BuildCompanyInformation(nullptr, {});
}

TEST_F(AccountTest, PhoneMinePagesLeaveByTheirBackControls) {
    host::ViewObject* root = LoadPhoneMainWindow(harness);
    ASSERT_NE(root, nullptr);
    harness->RunFrames(1);
    host::ViewObject* pages = root->Find("MinePages");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->childCount(), 4);
    for (host::ViewObject* page : pages->children()) {
        SCOPED_TRACE(page->name());
        // Shown and pushed by hand, so the stack holds this one level; the final Back returns
        // false only if the page's control removed it.
        page->SetActive(true);
        shell::BackStack::Push(page);
        harness->RunFrames(1);
        ASSERT_TRUE(harness->Click(page->Path() + "/Header/Back"));
        EXPECT_FALSE(page->activeSelf());
        EXPECT_FALSE(shell::BackStack::Back());
    }
}

// After signing in on the phone, the main window loads the company information from the
// service before its first frame.
TEST_F(AccountTest, PhoneMainWindowLoadsCompanyInformationFromTheService) {
    // Comes before Boot, which needs the service address to obtain a token.
    StartDemo();
    Boot("phone");
    TypeLogin(catalog_demo::Server::DemoLogin(), DemoPassword());
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return MainShown(); }));
    // The window can be shown before the answer has arrived, so the tables are awaited separately.
    ASSERT_TRUE(Pump([] { return !JsonData::inforCompanyIDs.empty(); }));
    EXPECT_FALSE(JsonData::chineseDicCompany.empty());
    EXPECT_EQ(JsonData::chineseDicCompany.size(), JsonData::englishDicCompany.size());
}

}  // namespace
}  // namespace account_test
