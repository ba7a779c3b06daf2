// DragOnPic: a press brings the picture to the front, a drag moves it in its parent's local
// space (on a canvas that draws each unit as two screen pixels), and it never leaves the
// parent entirely.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/Harness.h"
#include "host/Input.h"
#include "host/ViewObject.h"
#include "proofing/DragOnPic.h"
#include "proofing/ProofingRegistration.h"

namespace {

using host::Input;
using host::Vec2;

// Loads a board with three pictures of 100 × 80 units, A at (0, 0), B at (50, 40) and C at (100,
// 80), and plays mouse drags on it. A and B overlap, so a press meant for A has to land outside B.
class DragOnPicTest : public ::testing::Test {
  protected:
    DragOnPicTest() : harness({1000, 800}) {
        // The JSON names DragOnPic only by its type string, so the component is registered before
        // loading.
        proofing::RegisterProofingComponents();
        // The board is 50..350 × 50..250 in canvas units, 100..700 × 100..500 on screen.
        auto piece = [](const char* name, int x, int y) {
            return std::string(R"({"name": ")") + name +
                   R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                     "position": [)" +
                   std::to_string(x) + ", " + std::to_string(y) +
                   R"(], "size": [100, 80]},
                   "components": [{"type": "Image"}, {"type": "DragOnPic", "keepVisible": 30}]})";
        };
        const std::string json = R"({"name": "Canvas", "rect": {"stretch": true},
          "components": [{"type": "Canvas"},
            {"type": "CanvasScaler", "uiScaleMode": "ConstantPixelSize", "scaleFactor": 2}],
          "children": [{"name": "Board",
            "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                     "position": [50, 50], "size": [300, 200]},
            "components": [{"type": "Image"}],
            "children": [)" + piece("A", 0, 0) +
                                 "," + piece("B", 50, 40) + "," + piece("C", 100, 80) + "]}]}";
        std::string error;
        EXPECT_NE(harness.LoadJson(json, nullptr, &error), nullptr) << error;
        board = harness.Find("Board");
        a = harness.Find("Board/A");
        harness.RunFrames(2);
    }
    // Drags in six equal steps and runs a frame after each change, so that press, moves and
    // release are seen one by one. The first frame puts the pointer in place before the button
    // goes down.
    void MouseDrag(Vec2 from, Vec2 delta) {
        Input::SetMousePosition(from);
        harness.RunFrames(1);
        Input::PressMouseButton(0);
        harness.RunFrames(1);
        for (int i = 1; i <= 6; ++i) {
            // Measured from the start instead of added up, so the last step lands on from + delta
            // without gathered rounding errors.
            Input::SetMousePosition(from + delta * (float(i) / 6));
            harness.RunFrames(1);
        }
        Input::ReleaseMouseButton(0);
        harness.RunFrames(1);
    }
    host::Harness harness;
    host::ViewObject* board = nullptr;
    host::ViewObject* a = nullptr;
};

TEST_F(DragOnPicTest, PressBringsToFrontAndDragFollowsThePointer) {
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetSiblingIndex(), 0);
    // (140, 140) on screen is (20, 20) on the board: only A lies there.
    MouseDrag({140, 140}, {60, 40});
    // Index 2 is the last of the three children, the one drawn on top.
    EXPECT_EQ(a->GetSiblingIndex(), 2) << "pressed: in front of its siblings";
    EXPECT_EQ(a->anchoredPosition(), (Vec2{30, 20})) << "screen pixels are half units here";
    EXPECT_EQ(harness.Find("Board/B")->anchoredPosition(), (Vec2{50, 40}));
}

TEST_F(DragOnPicTest, NeverLeavesItsParentEntirely) {
    // With 30 units kept visible, x runs from 30 - 100 = -70 to 300 - 30 = 270, and y from 30 - 80
    // = -50 to 200 - 30 = 170. A value of 500 counts as the picture's whole size, which gives 0 as
    // the lower limit and 200 - 80 = 120 as the upper one for y.
    struct Case {
        const char* name;
        Vec2 delta;  // screen pixels
        float keepVisible;
        Vec2 expected;  // A's position on the board
    };
    // A is 100×80 on a 300×200 board.
    const Case cases[] = {
        {"far left", {-1000, 0}, 30, {-70, 0}},
        {"far right", {1000, 0}, 30, {270, 0}},
        {"far up", {0, 1000}, 30, {0, 170}},
        {"far down", {0, -1000}, 30, {0, -50}},
        {"far left, keeping more than its width", {-1000, 0}, 500, {0, 0}},
        {"far up, keeping more than its height", {0, 1000}, 500, {0, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left A at a limit; after "far right" it lies at x = 270, where the
        // press at (20, 20) on the board would miss it.
        a->SetAnchoredPosition({0, 0});
        a->GetComponent<proofing::DragOnPic>()->keepVisible = c.keepVisible;
        harness.RunFrames(1);
        // 1000 pixels are 500 units, more than the board allows in either direction, so the limit
        // decides the result.
        MouseDrag({140, 140}, c.delta);
        EXPECT_EQ(a->anchoredPosition(), c.expected);
    }
}

}  // namespace
