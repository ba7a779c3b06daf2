// The draw list leaves out what lies wholly outside the masks above it: such objects are
// neither drawn nor hit, what reaches into view (partly, by its shadow, by its overflowing
// text, by a child that stands out of it) stays, scrolling brings objects back, and the
// geometry the list hands the renderer is what the objects themselves answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "host/DrawList.h"
#include "host/EventSystem.h"
#include "host/Graphics.h"
#include "host/Harness.h"

using namespace host;
using hosttest::MakeCanvas;
using hosttest::MakeRect;

namespace {

class DrawListTest : public hosttest::SceneTest {
  protected:
    void SetUp() override {
        canvas = MakeCanvas(*scene);
        // A 200 x 200 viewport at (100, 100) on screen.
        view = Box(canvas, "View", {100, 100, 200, 200});
        view->AddComponent<Mask>();
    }
    ViewObject* Box(ViewObject* parent, const std::string& name, Rect r) {
        ViewObject* o = MakeRect(*scene, parent, name, r);
        o->AddComponent<Image>();
        return o;
    }
    const DrawList& List() {
        DrawList& list = scene->events().drawList();
        list.Update(*scene);
        return list;
    }
    bool Listed(const ViewObject* o) {
        const auto& items = List().items();
        return std::any_of(items.begin(), items.end(),
                           [&](const DrawItem& i) { return i.object == o; });
    }
    std::string HitName(Vec2 p) {
        ViewObject* hit = List().Raycast(p);
        return hit ? hit->name() : "-";
    }
    ViewObject* canvas = nullptr;
    ViewObject* view = nullptr;
};

TEST_F(DrawListTest, WhatLiesOutsideItsMasksIsLeftOutAndWhatReachesInStays) {
    struct Case {
        const char* name;
        Rect rect;  // in the viewport's space, (0, 0) its lower-left corner
        float shadow = 0;
        bool text = false;
        bool overflow = false;
        bool listed;
    };
    const std::vector<Case> cases = {
        {"Inside", {20, 20, 50, 50}, 0, false, false, true},
        {"Straddling", {150, 20, 100, 50}, 0, false, false, true},
        {"TouchingTheEdge", {200, 20, 50, 50}, 0, false, false, true},
        {"Beyond", {260, 20, 50, 50}, 0, false, false, false},
        {"FarAbove", {20, 5000, 50, 50}, 0, false, false, false},
        {"ShadowReachesIn", {20, -30, 50, 25}, 20, false, false, true},
        {"ShadowFarBelow", {20, -100, 50, 25}, 20, false, false, false},
        {"WrappedTextBelow", {20, -100, 50, 25}, 0, true, false, false},
        {"OverflowingTextBelow", {20, -100, 50, 25}, 0, true, true, true},
    };
    std::vector<ViewObject*> objects;
    objects.reserve(cases.size());
    for (const Case& c : cases) {
        ViewObject* o = MakeRect(*scene, view, c.name, c.rect);
        if (c.text) {
            auto* text = o->AddComponent<Text>();
            text->text = "label";
            if (c.overflow) text->verticalOverflow = Text::VerticalOverflow::Overflow;
        } else {
            o->AddComponent<Image>()->shadowSize = c.shadow;
        }
        objects.push_back(o);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(Listed(objects[i]), cases[i].listed);
        EXPECT_EQ(List().IsCulled(objects[i]), !cases[i].listed);
    }
    EXPECT_TRUE(Listed(view)) << "the viewport itself is unclipped";
    // Hits are what they were: in view the tiles, outside the mask nothing of them.
    EXPECT_EQ(HitName({150, 150}), "Inside");
    EXPECT_EQ(HitName({280, 140}), "Straddling");
    EXPECT_EQ(HitName({300, 140}), "TouchingTheEdge") << "the edge is inside for hits";
    EXPECT_EQ(HitName({380, 140}), "-") << "Beyond takes no hit outside the viewport";
}

TEST_F(DrawListTest, ScrollingBringsTilesInAndTakesThemOut) {
    ViewObject* content = MakeRect(*scene, view, "Content", {0, -800, 200, 1000});
    std::vector<ViewObject*> tiles;
    tiles.reserve(10);
    for (int i = 0; i < 10; ++i)
        tiles.push_back(Box(content, "Tile" + std::to_string(i), {0, 900.0f - 100 * i, 200, 90}));
    // Content spans screen y -700..300: tiles 0 and 1 are in view (y 200..290, 100..190).
    std::vector<bool> before, after;
    for (ViewObject* t : tiles) before.push_back(Listed(t));
    EXPECT_EQ(before, std::vector<bool>(
                          {true, true, false, false, false, false, false, false, false, false}));
    EXPECT_EQ(HitName({150, 150}), "Tile1");

    // 700 up: tiles 7 and 8 in view; tile 6 (y 300..390) touches the top edge, and an edge
    // still takes hits, so it stays listed.
    content->SetAnchoredPosition({0, -100});
    for (ViewObject* t : tiles) after.push_back(Listed(t));
    EXPECT_EQ(after, std::vector<bool>(
                         {false, false, false, false, false, false, true, true, true, false}));
    EXPECT_EQ(HitName({150, 150}), "Tile8");
    EXPECT_EQ(HitName({150, 250}), "Tile7");
    EXPECT_EQ(HitName({150, 320}), "-") << "the rest of tile 6 is clipped";

    // Half a tile back: tile 9 comes in partly, tile 7 leaves partly, tile 6 leaves.
    content->SetAnchoredPosition({0, -50});
    EXPECT_FALSE(Listed(tiles[6]));
    EXPECT_TRUE(Listed(tiles[7]));
    EXPECT_TRUE(Listed(tiles[9]));
    EXPECT_EQ(HitName({150, 120}), "Tile9");
}

TEST_F(DrawListTest, AChildStandingOutOfAnOffViewTileIsStillDrawnAndHit) {
    ViewObject* tile = Box(view, "Tile", {0, -60, 50, 50});    // screen y 40..90
    ViewObject* badge = Box(tile, "Badge", {10, 55, 20, 20});  // screen y 95..115
    ViewObject* inside = Box(tile, "Inside", {10, 10, 20, 20});
    EXPECT_FALSE(Listed(tile));
    EXPECT_TRUE(Listed(badge));
    EXPECT_FALSE(Listed(inside));
    EXPECT_FALSE(List().IsCulled(badge));
    EXPECT_EQ(HitName({120, 110}), "Badge");
}

TEST_F(DrawListTest, NothingBelowAMaskOutOfViewIsListed) {
    ViewObject* card = Box(view, "Card", {0, -100, 50, 50});  // screen y 0..50
    card->AddComponent<Mask>();
    // Reaches into the viewport, but its own mask clips it to the card.
    ViewObject* tall = Box(card, "Tall", {0, 0, 50, 300});
    ViewObject* deeper = Box(tall, "Deeper", {0, 0, 10, 10});
    EXPECT_FALSE(Listed(card));
    EXPECT_FALSE(Listed(tall));
    EXPECT_FALSE(Listed(deeper));
    EXPECT_TRUE(List().IsCulled(deeper));
    EXPECT_EQ(HitName({120, 150}), "View") << "the tall child is clipped by its card";

    // A card whose shadow reaches into view is drawn; what its mask clips is not.
    card->GetComponent<Image>()->shadowSize = 50;
    EXPECT_TRUE(Listed(card));
    EXPECT_FALSE(Listed(tall));
    EXPECT_TRUE(List().IsCulled(tall));
    EXPECT_FALSE(List().IsCulled(card));
}

TEST_F(DrawListTest, TheListedGeometryIsWhatTheObjectsAnswer) {
    // Stretched anchors, pivots, scale and turns at several depths.
    ViewObject* panel = Box(canvas, "Panel", {400, 100, 500, 600});
    panel->SetLocalScale({1.25f, 0.8f, 1});
    panel->SetLocalEulerAngles({0, 0, 7});
    ViewObject* stretched = Box(panel, "Stretched", {0, 0, 0, 0});
    stretched->SetAnchors({0.1f, 0.2f}, {0.9f, 0.7f});
    stretched->SetSizeDelta({-12, 8});
    stretched->SetPivot({0.3f, 0.6f});
    ViewObject* plain = scene->CreateObject("NotARect", stretched);
    plain->SetLocalPosition({13, -7, 2});
    ViewObject* leaf = Box(plain, "Leaf", {5, 5, 40, 30});
    leaf->SetAnchors({0.5f, 0.5f}, {1, 1});
    leaf->SetLocalEulerAngles({20, 10, 33});
    scene->UpdateLayout();
    const auto& items = List().items();
    ASSERT_GE(items.size(), 5u);
    for (const DrawItem& item : items) {
        SCOPED_TRACE(item.object->Path());
        EXPECT_EQ(item.rect, item.object->rect());
        EXPECT_EQ(item.screenRect, item.object->WorldRect());
        const Mat4 world = item.object->LocalToWorld();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_EQ(item.world.m[c][r], world.m[c][r]);
    }
    for (const ClipNode& clip : List().clips()) EXPECT_EQ(clip.rect, clip.mask->rect());
}

TEST(DrawListHarnessTest, ATileScrolledOutOfViewIsOffScreenForTheHarness) {
    Harness h({400, 400});
    std::string error;
    ASSERT_TRUE(h.LoadJson(R"({"name": "Canvas", "rect": {"stretch": true},
      "components": [{"type": "Canvas"}],
      "children": [{"name": "View",
        "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [0, 0], "size": [400, 200]},
        "components": [{"type": "Image"}, {"type": "Mask"}],
        "children": [
          {"name": "Near", "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [0, 50], "size": [100, 100]},
           "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "Gone", "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [0, 250], "size": [100, 100]},
           "components": [{"type": "Image"}, {"type": "Mask"}, {"type": "Button"}],
           "children": [{"name": "Label", "rect": {"stretch": true},
                         "components": [{"type": "Text", "text": "x"}]}]}]}]})",
                           nullptr, &error))
        << error;
    h.RunFrames(1);
    EXPECT_TRUE(h.Click("View/Near"));
    const auto gone = h.Click("View/Gone");
    EXPECT_FALSE(gone);
    EXPECT_NE(gone.error.find("is off screen"), std::string::npos) << gone.error;
    const auto label = h.Click("View/Gone/Label");
    EXPECT_NE(label.error.find("is off screen"), std::string::npos) << label.error;
}

}  // namespace
