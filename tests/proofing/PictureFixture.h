#pragma once
// A headless scene with one zoomable picture: a 1000×800 screen, a canvas (optionally scaled
// by a CanvasScaler), an area "Area" and in it the picture "Area/Pic" with an Image and a
// MapController configured from the template; its `image` is the picture itself or a child
// "Area/Pic/Img" that fills it and draws the pixels. Pointer helpers feed the mouse and touches the
// way the program's event pump does.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "host/Graphics.h"
#include "host/Harness.h"
#include "host/Input.h"
#include "host/Picture.h"
#include "host/ViewObject.h"
#include "proofing/MapController.h"
#include "proofing/ProofingRegistration.h"

namespace prooftest {

using host::Input;
using host::Rect;
using host::Vec2;
using host::Vec3;

struct PictureSetup {
    Vec2 size{400, 300};            // the picture's rectangle, canvas units
    Vec2 pixels{0, 0};              // the picture's pixels (0×0: no pixels yet)
    float canvasScale = 1;          // CanvasScaler factor: canvas units → screen pixels
    bool masked = true;             // the area clips the picture
    Rect area{100, 100, 400, 300};  // canvas units, lower-left corner
    bool scaledChild = false;       // `image` is a child "Img" filling the picture, not itself
};

class PictureFixture : public ::testing::Test {
  protected:
    void Build(const PictureSetup& s = {}) {
        setup = s;
        harness = std::make_unique<host::Harness>(Vec2{1000, 800});
        proofing::RegisterProofingComponents();
        const std::string json = R"({"name": "Canvas", "rect": {"stretch": true},
          "components": [{"type": "Canvas"},
            {"type": "CanvasScaler", "uiScaleMode": "ConstantPixelSize", "scaleFactor": )" +
                                 Num(s.canvasScale) + R"(}],
          "children": [{"name": "Area",
            "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                     "position": [)" +
                                 Num(s.area.x) + ", " + Num(s.area.y) + R"(], "size": [)" +
                                 Num(s.area.width) + ", " + Num(s.area.height) + R"(]},
            "components": [{"type": "Image", "color": "#DDDDDD"})" +
                                 (s.masked ? R"(, {"type": "Mask"})" : "") + R"(],
            "children": [{"name": "Pic",
              "rect": {"size": [)" +
                                 Num(s.size.x) + ", " + Num(s.size.y) + R"(]},
              "components": [{"type": "Image"},
                {"type": "MapController", "image": ")" +
                                 (s.scaledChild ? "Area/Pic/Img" : "Area/Pic") +
                                 R"(", "canvas": "Area"}],
              "children": [)" +
                                 (s.scaledChild ? R"({"name": "Img", "rect": {"stretch": true},
                                  "components": [{"type": "Image"}]})"
                                                : "") +
                                 "]}]}]}";
        std::string error;
        root = harness->LoadJson(json, nullptr, &error);
        ASSERT_NE(root, nullptr) << error;
        pic = harness->Find("Area/Pic");
        area = harness->Find("Area");
        ASSERT_NE(pic, nullptr);
        map = pic->GetComponent<proofing::MapController>();
        ASSERT_NE(map, nullptr);
        scaled = s.scaledChild ? harness->Find("Area/Pic/Img") : pic;
        ASSERT_NE(scaled, nullptr);
        ASSERT_EQ(map->image.Get(), scaled);
        if (s.pixels.x > 0 || s.pixels.y > 0) {
            const int w = static_cast<int>(s.pixels.x);
            const int h = static_cast<int>(s.pixels.y);
            scaled->GetComponent<host::Image>()->picture = std::make_shared<host::Picture>(
                w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, 200));
        }
        harness->RunFrames(2);
    }

    static std::string Num(float v) { return std::to_string(v); }

    // The picture's and the area's rectangles on screen.
    Rect PicRect() const { return map->PictureScreenRect(); }
    Rect AreaRect() const { return area->WorldRect(); }
    // The picture's own point under a screen point (its pivot at the origin, unscaled units).
    Vec2 PicPointAt(Vec2 screen) const {
        Vec2 local;
        EXPECT_TRUE(scaled->ScreenPointToLocalPoint(screen, &local));
        return local;
    }

    void Frame(int n = 1) { harness->RunFrames(n); }
    void MouseTo(Vec2 p) {
        Input::SetMousePosition(p);
        Frame();
    }
    void MouseDrag(Vec2 from, Vec2 to, int steps = 6) {
        MouseTo(from);
        Input::PressMouseButton(0);
        Frame();
        for (int i = 1; i <= steps; ++i) MouseTo(from + (to - from) * (float(i) / steps));
        Input::ReleaseMouseButton(0);
        Frame();
    }
    void TouchDrag(Vec2 from, Vec2 to, int steps = 3) {
        Input::TouchDown(0, from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            Input::TouchMove(0, from + (to - from) * (float(i) / steps));
            Frame();
        }
        Input::TouchUp(0, to);
        Frame();
    }
    void MouseClick(Vec2 p) {
        MouseTo(p);
        Input::PressMouseButton(0);
        Frame();
        Input::ReleaseMouseButton(0);
        Frame();
    }
    void Wheel(Vec2 p, float steps) {
        MouseTo(p);
        Input::AddScroll({0, steps});
        Frame();
    }
    // Two fingers about `centre`, `spread` apart horizontally, moved in `steps` frames to
    // `centreTo` and `spreadTo`, then lifted.
    void Pinch(Vec2 centre, float spread, Vec2 centreTo, float spreadTo, int steps = 5) {
        Input::TouchDown(0, centre - Vec2{spread / 2, 0});
        Input::TouchDown(1, centre + Vec2{spread / 2, 0});
        Frame();
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / steps;
            const Vec2 c = centre + (centreTo - centre) * t;
            const float d = spread + (spreadTo - spread) * t;
            Input::TouchMove(0, c - Vec2{d / 2, 0});
            Input::TouchMove(1, c + Vec2{d / 2, 0});
            Frame();
        }
        Input::TouchUp(0, centreTo - Vec2{spreadTo / 2, 0});
        Input::TouchUp(1, centreTo + Vec2{spreadTo / 2, 0});
        Frame();
    }

    PictureSetup setup;
    std::unique_ptr<host::Harness> harness;
    host::ViewObject* root = nullptr;
    host::ViewObject* area = nullptr;
    host::ViewObject* pic = nullptr;
    host::ViewObject* scaled = nullptr;  // what `image` names: the picture or its child
    proofing::MapController* map = nullptr;
};

inline bool Finite(Rect r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height);
}

}  // namespace prooftest
