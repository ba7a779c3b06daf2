// The phone main window with its real templates (resources/phone over resources/common)
// against catalog-demo: the samples section open at start, the bottom bar's tabs, descending
// to a leaf and back (the title bar's back control and the back stack), a late leaf answer
// after a tab switch, and a result picture that fails.
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "browse/DetailBrowser.h"
#include "browse/PhoneGrid.h"
#include "browse/Phone_MainWindow.h"
#include "browse/SectionTitleBack.h"
#include "browse/TileKey.h"
#include "browse/TilePicture.h"
#include "host/Layout.h"
#include "host/Template.h"
#include "shell/BackStack.h"

namespace menu_test {
namespace {

namespace look = browse::tile_picture;

// Drives the phone window by tapping tiles and pressing buttons, and compares what it draws with
// lists asked for separately from the demo service. Category tiles are named by a key of root,
// section and category, such as 12_17_60, while result tiles are named by their picture's address.
// Control runs from a bottom tab to a section, through its category grid to a leaf, and back
// through the title bar or the back stack. Menus, caches and the back stack are shared static
// state, so the tests also check what a step leaves there. Answers arrive later than the tap that
// asked for them, so most checks follow a Pump on a condition and then Settle.
constexpr const char* kPanels = "Main/Panels/";
constexpr const char* kTitle = "Main/Title";

std::string Panel(const std::string& name) {
    return kPanels + name;
}
std::string CategoryGrid(const std::string& panel) {
    return Panel(panel) + "/Categories/Content";
}
// Section 17 of SimplePanel gives Main/Panels/SimplePanel/Sections/S17/Button.
std::string SectionButton(const std::string& panel, int num) {
    return Panel(panel) + "/Sections/S" + std::to_string(num) + "/Button";
}

class PhoneWindowTest : public MenuTest {
  protected:
    // Components, search paths and an empty back stack are set up before BootDemo, so that the
    // window's templates are looked for in the phone folder first and in the common one after it.
    void SetUp() override {
        MenuTest::SetUp();
        browse::RegisterBrowseComponents();
        host::Resources::ClearCache();
        host::Resources::SetSearchPaths({std::string(VINTORELK_RESOURCES) + "/phone",
                                         std::string(VINTORELK_RESOURCES) + "/common"});
        shell::BackStack::Clear();
        BootDemo();
        // A failed ASSERT inside BootDemo returns from that function alone, so SetUp has to stop
        // by itself before it waits on a window that may not exist.
        if (HasFatalFailure()) return;
        // The samples section opens by itself.
        samples = WaitForCategories("SimplePanel", "12", 17);
    }
    // The back stack and the template cache outlive a fixture. They are cleared after the base
    // class has taken its scene down, so the next test starts without entries from this one.
    void TearDown() override {
        MenuTest::TearDown();
        shell::BackStack::Clear();
        host::Resources::ClearCache();
    }
    // Replaces the menus of the base fixture with the whole main window.
    host::ViewObject* LoadMenus(std::string* error) override {
        return harness->Load("Window/Main/MainWindows", nullptr, error);
    }

    // Gives null both for a missing button and for a button without a menu component, so callers
    // compare or cast the result before using it.
    NoteTask* MenuAt(const std::string& panel, int num) {
        host::ViewObject* button = At(SectionButton(panel, num));
        return button ? button->GetComponent<NoteTask>() : nullptr;
    }
    // The assertions end this helper but not the test that called it. A wrong path is recorded as
    // a failure and the test goes on.
    void Press(const std::string& path) {
        host::ViewObject* object = At(path);
        ASSERT_NE(object, nullptr) << path;
        auto* button = object->GetComponent<host::Button>();
        ASSERT_NE(button, nullptr) << path;
        button->Press();
    }
    // Waits until the grid shows the tiles of `first`'s children that have a picture.
    std::vector<std::string> WaitForCategories(const std::string& panel, const std::string& root,
                                               int first) {
        const auto keys = KeysWithPictures(root, first, Children(first));
        // An empty expectation would match a grid that has not been filled yet, and the wait below
        // would end at once without proving anything.
        EXPECT_FALSE(keys.empty());
        // Names are compared as whole lists, so the order of the tiles counts as well as their
        // number.
        EXPECT_TRUE(Pump([&] { return Names(CategoryGrid(panel)) == keys; }))
            << Names(CategoryGrid(panel)).size() << " tiles of " << keys.size();
        EXPECT_TRUE(Settle());
        return keys;
    }
    // The list-picture addresses of a leaf's materials, in answer order.
    std::vector<std::string> MaterialAddresses(int one, int two, int three) {
        const auto materials = Ask<JsonData::ThreeData>(
            [&](auto cb) { return net->PostMaterialModel(cb, one, two, three, 0, "", 0); });
        std::vector<std::string> addresses;
        if (materials && materials->data)
            for (const auto& m : *materials->data)
                if (m.ImgUrl && m.ImgUrl->size() >= 6)
                    addresses.push_back(JsonData::IP + *m.ImgUrl);
        return addresses;
    }
    host::Color TintOf(const std::string& tab, const char* part) {
        return At("BottomBar/" + tab + "/" + part)->GetComponent<host::Text>()->color;
    }
    std::vector<std::string> samples;  // the tiles of the samples section at start

    // An object under a hidden parent counts as not shown, and so does a path that leads to
    // nothing.
    bool Shown(const std::string& path) {
        host::ViewObject* o = At(path);
        return o && o->activeInHierarchy();
    }
};

TEST_F(PhoneWindowTest, TheSamplesSectionIsOpenAtStartWithPictureCards) {
    const auto& keys = samples;
    EXPECT_TRUE(Shown(Panel("SimplePanel")));
    for (const char* other : {"FigurePanel", "ProofingPanel", "ColorPanel", "MinePanel"})
        EXPECT_FALSE(Shown(Panel(other))) << other;
    EXPECT_TRUE(Shown(Panel("SimplePanel") + "/Sections/S17/ShortLine"));
    EXPECT_FALSE(Shown(Panel("SimplePanel") + "/Sections/S28/ShortLine"));
    // The open section is the single entry in the manager's list, and it is the same component
    // that sits on the section's button.
    ASSERT_EQ(NoteManager::Get()->tasks.size(), 1u);
    EXPECT_EQ(NoteManager::Get()->tasks[0].Get(), MenuAt("SimplePanel", 17));
    for (host::ViewObject* tile : Tiles(CategoryGrid("SimplePanel"))) {
        SCOPED_TRACE(tile->name());
        EXPECT_EQ(look::LookOf(tile), look::Look::Shown);
        // The caption is looked up by the last part of the key: tile 12_17_18 takes the name
        // stored under 18.
        EXPECT_EQ(Label(tile),
                  JsonData::chineseDic.at(std::string(browse::LastKeyPart(tile->name()))));
        EXPECT_NE(tile->GetComponent<Phone_OnPointer>(), nullptr);
    }
    // The grid rule on the real grid: rows x 715, spacing 140 on 16:9.
    host::ViewObject* grid = At(CategoryGrid("SimplePanel"));
    EXPECT_EQ(grid->sizeDelta().y, browse::GridRows(static_cast<int>(keys.size())) * 715.0f);
    EXPECT_EQ(grid->GetComponent<host::GridLayoutGroup>()->spacing.x, 140);
}

TEST_F(PhoneWindowTest, EachTabShowsItsPanelClosesTheOtherMenusAndOpensItsFirstSection) {
    struct Case {
        const char* tab;
        const char* panel;
        const char* root;
        int first;  // 0: the tab opens no section
        JsonData::MathType section;
    };
    // The order of the rows matters. Simple is last because it is already open at start, and 3D
    // and Mine expect Color because they open no section and the type set by the Color tab stays.
    const Case cases[] = {
        {"Figure", "FigurePanel", "1", 2, JsonData::MathType::HuaWen},
        {"Color", "ColorPanel", "46", 47, JsonData::MathType::Color},
        {"3D", "ProofingPanel", "", 0, JsonData::MathType::Color},
        {"Mine", "MinePanel", "", 0, JsonData::MathType::Color},
        {"Simple", "SimplePanel", "12", 17, JsonData::MathType::YangPin},
    };
    const host::Color accent = host::Color::FromRgb(0x008FFF);
    const host::Color faded = host::Color::FromRgb(0xA3A6AD);
    // Holds the panel whose section was opened last. Tabs without a section leave the loop early
    // and do not change it, so ColorPanel is still the one checked on 3D, Mine and Simple.
    std::string before = "SimplePanel";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        Press("BottomBar/" + std::string(c.tab));
        harness->RunFrames(1);
        for (const char* panel :
             {"SimplePanel", "FigurePanel", "ProofingPanel", "ColorPanel", "MinePanel"})
            EXPECT_EQ(Shown(Panel(panel)), std::string(panel) == c.panel) << panel;
        for (const char* tab : {"Simple", "Figure", "3D", "Color", "Mine"})
            for (const char* part : {"Icon", "Tip"})
                EXPECT_EQ(TintOf(tab, part), std::string(tab) == c.tab ? accent : faded)
                    << tab << "/" << part;
        EXPECT_EQ(JsonData::mathType, c.section);
        // The section left before has closed: no tiles, no underline.
        EXPECT_TRUE(Tiles(CategoryGrid(before)).empty()) << before;
        if (c.first == 0) {
            // Closing the old section must also take it off the manager's list, even when no new
            // one takes its place.
            EXPECT_TRUE(NoteManager::Get()->tasks.empty());
            continue;
        }
        ASSERT_EQ(NoteManager::Get()->tasks.size(), 1u);
        EXPECT_EQ(NoteManager::Get()->tasks[0].Get(), MenuAt(c.panel, c.first));
        WaitForCategories(c.panel, c.root, c.first);
        EXPECT_TRUE(Shown(Panel(c.panel) + "/Sections/S" + std::to_string(c.first) + "/ShortLine"));
        // The colour section's first list goes to its colour-card panel.
        if (c.first == 47) {
            EXPECT_FALSE(Tiles(Panel(c.panel) + "/ColorCard/Content").empty());
        }
        before = c.panel;
    }
}

TEST_F(PhoneWindowTest, DescendingToALeafAndGoingBackReopensTheSection) {
    const auto& second = samples;
    const std::string grid = CategoryGrid("SimplePanel");
    const std::string results = Panel("SimplePanel") + "/Imgs/Content";

    Tap(Tile(grid, "12_17_18"));  // wood: oak, walnut, maple
    // A key keeps the root and the section but not the levels between: child 60 of category 18 is
    // 12_17_60, not 12_17_18_60. That is why the section, 17, is passed here together with the
    // children of 18.
    const auto woods = KeysWithPictures("12", 17, Children(18));
    ASSERT_TRUE(Pump([&] { return Names(grid) == woods; }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Shown(kTitle));
    EXPECT_EQ(Label(At(kTitle)), "木纹");
    // The back control remembers the section, 17, and not the category 18 just opened, since going
    // back reopens the whole section.
    EXPECT_EQ(At(std::string(kTitle) + "/Back")->GetComponent<SectionTitleBack>()->num, 17);
    EXPECT_TRUE(shell::BackStack::Contains(At(kTitle)));

    // Category 60 is a leaf, so its materials go to the result grid and not to the category grid.
    Tap(Tile(grid, "12_17_60"));
    const auto addresses = MaterialAddresses(12, 17, 60);
    ASSERT_FALSE(addresses.empty());
    ASSERT_TRUE(Pump([&] { return Names(results) == addresses; })) << Names(results).size();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Label(At(kTitle)), "橡木");
    EXPECT_TRUE(Shown(Panel("SimplePanel") + "/Imgs"));
    for (host::ViewObject* tile : Tiles(results)) {
        SCOPED_TRACE(tile->name());
        ASSERT_TRUE(JsonData::cacheData.contains(tile->name()));
        EXPECT_EQ(Label(tile), JsonData::cacheData.at(tile->name())->SampleName.value_or(""));
        EXPECT_EQ(look::LookOf(tile), look::Look::Shown);
    }
    // A row of results is 655 high, where a row of categories is 715.
    EXPECT_EQ(At(results)->sizeDelta().y,
              browse::GridRows(static_cast<int>(addresses.size())) * 655.0f);

    // Escape (the phone's back key) leaves the title bar: the section's second level again.
    EXPECT_TRUE(shell::BackStack::Back());
    EXPECT_FALSE(Shown(kTitle));
    EXPECT_FALSE(Shown(Panel("SimplePanel") + "/Imgs"));
    // One step back from the leaf skips the wood level and lands on the section's own categories.
    ASSERT_TRUE(Pump([&] { return Names(grid) == second; }))
        << Names(grid).size() << " " << (Names(grid).empty() ? "" : Names(grid)[0]);
    // Two levels were descended but one Back emptied the stack, so the title bar holds one entry
    // however deep the user is.
    EXPECT_EQ(shell::BackStack::Depth(), 0u);

    // The title bar's back control does the same, here from a sample-book section (28).
    Press(SectionButton("SimplePanel", 28));
    const auto fields = WaitForCategories("SimplePanel", "12", 28);
    Tap(Tile(grid, "12_28_29"));
    // Waiting for a child's tile proves that the grid has moved on. The title bar is read after
    // that.
    ASSERT_TRUE(Pump([&] { return Tile(grid, "12_28_30") != nullptr; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(At(std::string(kTitle) + "/Back")->GetComponent<SectionTitleBack>()->num, 28);
    Press(std::string(kTitle) + "/Back");
    EXPECT_FALSE(Shown(kTitle));
    ASSERT_TRUE(Pump([&] { return Names(grid) == fields; }));
    // The same section is open again, not section 17 that the test began with.
    EXPECT_EQ(NoteManager::Get()->tasks[0].Get(), MenuAt("SimplePanel", 28));
    EXPECT_FALSE(shell::BackStack::Back()) << "nothing is left to leave";
}

TEST_F(PhoneWindowTest, PatternAndColourLeavesFillTheirSectionsResults) {
    struct Case {
        const char* tab;
        const char* panel;
        const char* root;
        int first;
        const char* leaf;
        const char* results;
        const char* title;
    };
    // The two leaves differ in where their results go: patterns fill the panel's Imgs grid,
    // colours its ColorCard grid.
    const Case cases[] = {
        {"Figure", "FigurePanel", "1", 2, "1_2_3", "/Imgs/Content", "条纹"},
        {"Color", "ColorPanel", "46", 47, "46_47_49", "/ColorCard/Content", "红色系"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        Press("BottomBar/" + std::string(c.tab));
        WaitForCategories(c.panel, c.root, c.first);
        Tap(Tile(CategoryGrid(c.panel), c.leaf));
        // The title tells that the leaf was taken, and Settle then lets its answer and pictures
        // come in before the tiles are read.
        ASSERT_TRUE(Pump([&] { return Label(At(kTitle)) == c.title; }));
        ASSERT_TRUE(Settle());
        const auto tiles = Tiles(Panel(c.panel) + c.results);
        ASSERT_FALSE(tiles.empty());
        for (host::ViewObject* tile : tiles) EXPECT_TRUE(tile->activeInHierarchy()) << tile->name();
        if (c.first == 2) {
            EXPECT_EQ(JsonData::mathType, JsonData::MathType::HuaWen);
            for (host::ViewObject* tile : tiles)
                EXPECT_EQ(Label(tile),
                          JsonData::cacheData.at(tile->name())->PatternNumber.value_or(""));
        } else {
            // The cards of the leaf 46/47/49, each with its number.
            const auto reds = Ask<JsonData::ColorList>(
                [&](auto cb) { return net->PostColorCard(cb, 46, 47, 49); });
            ASSERT_TRUE(reds && reds->data);
            // The colour-card grid already held the section's first list before the tap. Equal
            // counts show that the leaf's cards replaced those and were not added to them.
            EXPECT_EQ(tiles.size(), reds->data->size());
            for (host::ViewObject* tile : tiles) EXPECT_NE(Label(tile, "Num"), "");
            // The colour section keeps its categories above the cards.
            EXPECT_FALSE(Tiles(CategoryGrid(c.panel)).empty());
        }
    }
}

TEST_F(PhoneWindowTest, ALateLeafAnswerAfterATabSwitchDrawsIntoNoSection) {
    catalog_demo::Fault slow;
    // The delay of 700 ms keeps the leaf's answer away long enough for the tab to be switched
    // first.
    slow.latencyMs = 700;
    demo->faults().Set("/api/service/stuffs-materials", slow);
    Tap(Tile(CategoryGrid("SimplePanel"), "12_17_22"));  // terrazzo, a leaf
    // The title bar appears without waiting for the delayed materials, so it marks the moment when
    // the leaf is open and its answer still due.
    ASSERT_TRUE(Pump([&] { return Shown(kTitle); }));
    Press("BottomBar/Figure");
    EXPECT_FALSE(Shown(kTitle)) << "a tab switch hides the title bar";
    ASSERT_TRUE(Settle());
    // The delay is removed after Settle, so it stays in force for the request made by the tap.
    demo->faults().ClearAll();
    harness->RunFrames(2);
    EXPECT_TRUE(Tiles(Panel("SimplePanel") + "/Imgs/Content").empty());
    EXPECT_TRUE(Tiles(Panel("FigurePanel") + "/Imgs/Content").empty()) << "drawn into patterns";
    EXPECT_FALSE(Shown(Panel("FigurePanel") + "/Imgs"));
    // The late answer must not be kept as the current result either, or a later step could draw it
    // into the wrong section.
    EXPECT_EQ(JsonData::jsonDataProoging, nullptr);
    // The section that was switched to has its own categories, so dropping the late answer did not
    // stop its drawing.
    EXPECT_FALSE(Tiles(CategoryGrid("FigurePanel")).empty());
}

TEST_F(PhoneWindowTest, AResultPictureThatFailsLeavesABrokenTileInItsPlace) {
    const auto addresses = MaterialAddresses(12, 17, 22);
    // With three or more materials the failing one, at index 1, has a neighbour on each side, so a
    // tile that moved or dropped out would change the order.
    ASSERT_GE(addresses.size(), 3u);
    const std::string brokenAddress = addresses[1];
    catalog_demo::Fault missing;
    missing.status = 404;
    // Faults are set by path, so the server prefix put on by MaterialAddresses is cut off again.
    demo->faults().Set(brokenAddress.substr(JsonData::IP.size()), missing);

    const std::string results = Panel("SimplePanel") + "/Imgs/Content";
    Tap(Tile(CategoryGrid("SimplePanel"), "12_17_22"));
    // Waits for the number of tiles alone. Their order is checked after Settle, when the failure
    // has had its time too.
    ASSERT_TRUE(Pump([&] { return Names(results).size() == addresses.size(); }))
        << Names(results).size() << " of " << addresses.size();
    ASSERT_TRUE(Settle());
    harness->RunFrames(3);
    // Every material has its one tile, in answer order; the failed one shows the broken mark.
    EXPECT_EQ(Names(results), addresses);
    for (host::ViewObject* tile : Tiles(results)) {
        SCOPED_TRACE(tile->name());
        EXPECT_EQ(look::LookOf(tile),
                  tile->name() == brokenAddress ? look::Look::Broken : look::Look::Shown);
        EXPECT_EQ(Label(tile), JsonData::cacheData.at(tile->name())->SampleName.value_or(""));
    }
    Phone_Btn* menu = dynamic_cast<Phone_Btn*>(MenuAt("SimplePanel", 17));
    ASSERT_NE(menu, nullptr);
    // The menu counts the failed picture as well, and the grid's height below depends on that: a
    // missing tile could leave the last row out of reach.
    EXPECT_EQ(menu->count, static_cast<int>(addresses.size()));
    EXPECT_EQ(At(results)->sizeDelta().y,
              browse::GridRows(static_cast<int>(addresses.size())) * 655.0f);

    // The same leaf again: the failed picture is asked for again and fails again, still one
    // tile per material.
    Press(SectionButton("SimplePanel", 17));
    // The section's categories must be back before the leaf's tile can be tapped again.
    WaitForCategories("SimplePanel", "12", 17);
    Tap(Tile(CategoryGrid("SimplePanel"), "12_17_22"));
    ASSERT_TRUE(Pump([&] { return Names(results).size() == addresses.size(); }));
    ASSERT_TRUE(Settle());
    harness->RunFrames(3);
    EXPECT_EQ(Names(results), addresses);
    // The fault is still set, so the second attempt must end in the same broken look and not in a
    // tile that waits for good.
    EXPECT_EQ(look::LookOf(Tile(results, brokenAddress)), look::Look::Broken);
}

// The phone window's detail piece: a tap on a sample tile opens the sample browser over the
// section with the tile's sample, next moves to its second picture, Escape closes it and the
// result grid is there again.
TEST_F(PhoneWindowTest, ASampleTileOpensTheSampleBrowserAndEscapeClosesIt) {
    const std::string grid = CategoryGrid("SimplePanel");
    const std::string results = Panel("SimplePanel") + "/Imgs/Content";
    Tap(Tile(grid, "12_17_18"));
    ASSERT_TRUE(Pump([&] { return Tile(grid, "12_17_60") != nullptr; }));
    ASSERT_TRUE(Settle());
    Tap(Tile(grid, "12_17_60"));
    ASSERT_TRUE(Pump([&] { return !Tiles(results).empty(); }));
    ASSERT_TRUE(Settle());
    host::ViewObject* tile = Tiles(results).front();
    // The name is copied before the tap, so the later lookup in the cache does not depend on the
    // tile still being there.
    const std::string key = tile->name();
    Tap(tile);
    // This local hides the fixture's member of the same name, which holds the tile names of the
    // samples section.
    ImageManagerYangPin* samples = ImageManagerYangPin::GetInstance();
    ASSERT_NE(samples, nullptr);
    EXPECT_TRUE(Shown("Main/Detail/Sample"));
    EXPECT_FALSE(Shown("Main/Detail/Pattern"));
    const auto& material = *JsonData::cacheData.at(key);
    const auto parts = browse::detail::SplitPictureList(material.Imglist);
    // Right needs a second picture to move to. With one picture the step label could not change to
    // 2.
    ASSERT_GE(parts.size(), 2u);
    // The browser fills its pictures after it opens, so the step label is read once their number
    // matches the parts of the material's list.
    ASSERT_TRUE(Pump([&] { return samples->pictures().size() == parts.size(); }));
    const std::string total = std::to_string(parts.size());
    EXPECT_EQ(Label(At("Main/Detail/Sample/PictureCard"), "Step"), "1/" + total);
    EXPECT_EQ(Label(At("Main/Detail/Sample/InfoCard/Rows/R0"), "样品名称/Data"),
              material.SampleName.value_or(""));
    Press("Main/Detail/Sample/PictureCard/Right");
    EXPECT_EQ(Label(At("Main/Detail/Sample/PictureCard"), "Step"), "2/" + total);

    // Escape (the phone's back key) leaves the top level: the browser.
    EXPECT_TRUE(shell::BackStack::Back());
    EXPECT_FALSE(Shown("Main/Detail/Sample"));
    EXPECT_TRUE(Shown(Panel("SimplePanel") + "/Imgs"));
    // One Back closes one level: the browser goes, while the leaf's results and its title bar stay
    // for the next Back.
    EXPECT_TRUE(Shown(kTitle));  // the leaf's title bar is the level below
}

}  // namespace
}  // namespace menu_test
