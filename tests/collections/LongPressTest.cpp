// The long-press menu of phone result items in a small scene of their own, with the real
// service client against catalog-demo: press timing, one menu at a time, collect and contrast
// from the menu, the badges and the compare control.
#include <memory>
#include <string>
#include <vector>

#include "ToggleFixture.h"
#include "collections/CollectionsRegistration.h"
#include "collections/ContrastButton.h"
#include "collections/RepeatPressEventTrigger.h"
#include "contrast/ContrastSet.h"

namespace net_test {
namespace {

using collections::RepeatPressEventTrigger;
using contrast::ContrastSet;

// Three items named by their material's key, each with its action menu (background, collect
// control with "Text", contrast control), its badge and picture; one compare control and
// contrast screen for all.
std::string ItemScene() {
    std::string items;
    for (int i = 0; i < 3; ++i) {
        // The name doubles as the cache key: `SetUp` enters a material under the same "item0" to
        // "item2".
        const std::string n = "item" + std::to_string(i);
        // Places the three items at 0.2, 0.5 and 0.8 of the width.
        const std::string x = std::to_string(0.2 + 0.3 * i);
        if (!items.empty()) items += ",";
        // The item's name is spliced into the component's paths, so each trigger drives its own
        // menu and badge, while "CompareBtn", "ContrastWindow" and "Message" are shared. These
        // paths begin at the item; the harness helpers below put "Items/" in front.
        items += R"({"name": ")" + n + R"(", "rect": {"anchor": [)" + x +
                 R"(, 0.5], "size": [300, 500]},
          "components": [{"type": "RawImage"},
            {"type": "RepeatPressEventTrigger", "conBG": ")" +
                 n + R"(/Menu",
             "collect": ")" +
                 n + R"(/Menu/Collect", "contract": ")" + n + R"(/Menu/Contract",
             "label": ")" +
                 n + R"(/Label", "contrastBtn": "CompareBtn",
             "contrastWindow": "ContrastWindow", "myTx": ")" +
                 n + R"(", "message": "Message"}],
          "children": [
            {"name": "Menu", "active": false, "rect": {"anchor": [0.5, 0.3], "size": [280, 200]},
             "components": [{"type": "Image"}],
             "children": [
               {"name": "Collect", "active": false, "rect": {"anchor": [0.5, 0.75], "size": [240, 80]},
                "components": [{"type": "Image"}],
                "children": [{"name": "Text", "rect": {"stretch": true}, "components": [{"type": "Text"}]}]},
               {"name": "Contract", "active": false, "rect": {"anchor": [0.5, 0.25], "size": [240, 80]},
                "components": [{"type": "Image"}]}]},
            {"name": "Label", "rect": {"anchor": [0.5, 0.95], "size": [120, 40]},
             "components": [{"type": "Image"}],
             "children": [{"name": "Name", "rect": {"stretch": true}, "components": [{"type": "Text"}]}]}
          ]})";
    }
    return R"({"name": "Items", "rect": {"stretch": true}, "children": [)" + items +
           R"(, {"name": "CompareBtn", "active": false, "rect": {"anchor": [0.5, 0.1], "size": [200, 80]},
                 "components": [{"type": "Image"}]},
               {"name": "Message", "rect": {"anchor": [0.5, 0.9], "size": [900, 60]},
                 "components": [{"type": "Text"}]},
               {"name": "ContrastWindow", "active": false, "rect": {"anchor": [0.5, 0.5], "size": [10, 10]},
                 "components": [{"type": "Image"}]}]})";
}

// Adds the item scene to the signed-in demo fixture. Presses go straight to the trigger's pointer
// handlers, while menu controls are clicked through the harness.
class LongPressTest : public DemoToggleTest {
  protected:
    void SetUp() override {
        DemoToggleTest::SetUp();
        // A failed ASSERT in the base `SetUp` only leaves that function. Without this return,
        // `materials.at` below would throw on an empty list and hide the real error.
        if (HasFatalFailure()) return;
        // Must come before `LoadJson`, since the scene names the `RepeatPressEventTrigger`
        // component.
        collections::RegisterCollectionsComponents();
        // The menu depends on the section: under `LingYu` a long press opens nothing, as a test
        // below shows.
        JsonData::mathType = JsonData::MathType::YangPin;
        // Each item gets its own copy of a sample, so its mark is separate from the copies cached
        // under `first` and `second`. At least three samples are needed.
        for (int i = 0; i < 3; ++i)
            JsonData::cacheData.emplace(
                "item" + std::to_string(i),
                std::make_shared<JsonData::MaterialModel>(materials.at(static_cast<size_t>(i))));
        std::string error;
        items = harness->LoadJson(ItemScene(), root, &error);
        ASSERT_NE(items, nullptr) << error;
        harness->RunFrames(1);
    }
    RepeatPressEventTrigger* Item(int i) {
        return items->Find("item" + std::to_string(i))->GetComponent<RepeatPressEventTrigger>();
    }
    // Holds a press on item `i` for `seconds` of scene time, then lets go.
    void Hold(int i, double seconds) {
        // Time is advanced and a frame run while the pointer is still down, because the trigger
        // has to notice the elapsed time before the release. A menu that opened stays open
        // afterwards.
        host::PointerEventData e;
        Item(i)->OnPointerDown(e);
        harness->Advance(seconds);
        harness->RunFrames(1);
        Item(i)->OnPointerUp(e);
    }
    bool MenuOpen(int i) {
        // The collect control and its parent menu both start inactive, so it is shown only once
        // both have been switched on.
        return harness->IsShown("Items/item" + std::to_string(i) + "/Menu/Collect");
    }
    std::string Text(const std::string& path) {
        return harness->TextOf("Items/" + path).value_or("<none>");
    }
    void Click(const std::string& path) {
        const auto result = harness->Click("Items/" + path);
        // A failure here ends only this helper; the calling test is marked failed but runs on.
        ASSERT_TRUE(result.ok) << result.error;
    }
    host::ViewObject* items = nullptr;
};

TEST_F(LongPressTest, OnlyAPressHeldLongerThanTheIntervalOpensTheMenu) {
    struct Case {
        double held;
        bool opens;
    };
    // The cases place the interval between 0.4 and 0.6 s. Holding for 3 s must still leave the
    // menu open.
    for (const Case c : {Case{0.4, false}, Case{0.6, true}, Case{3.0, true}}) {
        SCOPED_TRACE(c.held);
        // Starts each case with a closed menu, whatever the last one left open.
        Item(0)->HideBtn();
        Hold(0, c.held);
        EXPECT_EQ(MenuOpen(0), c.opens);
    }
    // One press fires once: held on, nothing fires again after the menu was closed.
    host::PointerEventData e;
    Item(1)->OnPointerDown(e);
    harness->Advance(0.6);
    harness->RunFrames(1);
    ASSERT_TRUE(MenuOpen(1));
    Item(1)->HideBtn();
    // The pointer is still down, and two more seconds would be enough for several intervals if the
    // trigger repeated.
    harness->Advance(2);
    harness->RunFrames(1);
    EXPECT_FALSE(MenuOpen(1));
    Item(1)->OnPointerUp(e);
}

TEST_F(LongPressTest, APressClosesEveryOtherMenuAndFieldItemsHaveNone) {
    Hold(0, 0.6);
    ASSERT_TRUE(MenuOpen(0));
    // Held for 0.1 s, too short to open a menu of its own, so the closing is seen to come from the
    // press itself.
    Hold(1, 0.1);  // any press closes all menus
    EXPECT_FALSE(MenuOpen(0));
    EXPECT_FALSE(MenuOpen(1));
    JsonData::mathType = JsonData::MathType::LingYu;
    Hold(2, 0.6);
    EXPECT_FALSE(MenuOpen(2));
}

TEST_F(LongPressTest, CollectFromTheMenuReachesTheService) {
    Hold(0, 0.6);
    EXPECT_EQ(Text("item0/Menu/Collect/Text"), "加入收藏");
    Click("item0/Menu/Collect");
    // Read before `Settle`: the label follows the early change of the mark and doesn't wait for
    // the service.
    EXPECT_EQ(Text("item0/Menu/Collect/Text"), "取消收藏");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Collected(), std::vector<std::int32_t>{materials[0].id});
    // No new press is needed, as the menu stays open after a click on collect.
    Click("item0/Menu/Collect");
    EXPECT_EQ(Text("item0/Menu/Collect/Text"), "加入收藏");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Collected().empty());
}

TEST_F(LongPressTest, ContrastFromTheMenuKeepsTwoAndRenumbers) {
    // Four pixels of four bytes each make the 16 bytes.
    auto picture = std::make_shared<host::Picture>(2, 2, std::vector<std::uint8_t>(16, 90));
    items->Find("item0")->GetComponent<host::RawImage>()->texture = picture;
    // The scene doesn't mark the badge inactive, so it is the component that hides it for an item
    // outside the contrast set.
    EXPECT_FALSE(harness->IsShown("Items/item0/Label"));

    Hold(0, 0.6);
    Click("item0/Menu/Contract");
    Click("item0/Menu/Contract");  // twice: still one entry
    EXPECT_EQ(JsonData::stepCount, 1);
    EXPECT_EQ(Text("item0/Label/Name"), "对比1");
    // Compares shared pointers: the set holds the very picture the item shows.
    EXPECT_EQ(JsonData::contrastTexture.find("item0")->second.tx, picture);
    EXPECT_FALSE(harness->IsShown("Items/CompareBtn"));

    // This press also closes the menu of item0; its place in the contrast set is kept.
    Hold(1, 0.6);
    Click("item1/Menu/Contract");
    EXPECT_EQ(Text("item1/Label/Name"), "对比2");
    EXPECT_TRUE(harness->IsShown("Items/CompareBtn"));

    Hold(2, 0.6);
    Click("item2/Menu/Contract");
    // The set already holds two, so the third is turned away: the count stays, no badge appears
    // and the message line gives the reason.
    EXPECT_EQ(JsonData::stepCount, 2);
    EXPECT_FALSE(harness->IsShown("Items/item2/Label"));
    EXPECT_EQ(Text("Message"), collections::ContrastButton::FullText());

    Click("CompareBtn");
    EXPECT_TRUE(harness->IsShown("Items/ContrastWindow"));

    // The contrast screen takes the first out: the other is renumbered, compare hides.
    ASSERT_TRUE(ContrastSet::Remove("item0"));
    EXPECT_FALSE(harness->IsShown("Items/item0/Label"));
    EXPECT_EQ(Text("item1/Label/Name"), "对比1");
    EXPECT_FALSE(harness->IsShown("Items/CompareBtn"));
}

}  // namespace
}  // namespace net_test
