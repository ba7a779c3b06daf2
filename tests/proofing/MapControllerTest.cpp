// MapController: pinch zoom about the fingers, wheel zoom about the pointer, drags clamped to
// the area, double click / double tap between fit and 1:1 pixels, the scale bounds, and a
// picture that has no pixels yet. Driven through the host's real event system and input.
#include <gtest/gtest.h>

#include <cmath>

#include "PictureFixture.h"

using namespace prooftest;

namespace {

// Screen positions and edges may be off by a twentieth of a pixel by default; scales are compared
// more tightly, to 1e-3.
constexpr float kEps = 0.05f;

// Larger than the area on an axis: covers it; smaller: lies inside it.
void ExpectKeptInArea(Rect pic, Rect area) {
    // Checks one axis at a time, since a picture can be wider than the area yet lower than it. A
    // size equal to the area's takes the covering branch, whose two bounds then pin the picture:
    // 400 wide in an area from 100 to 500 must start at 100, give or take kEps.
    auto axis = [](float min, float size, float amin, float asize, const char* name) {
        if (size >= asize - kEps) {
            EXPECT_LE(min, amin + kEps) << name << " covers the area";
            EXPECT_GE(min + size, amin + asize - kEps) << name << " covers the area";
        } else {
            EXPECT_GE(min, amin - kEps) << name << " inside the area";
            EXPECT_LE(min + size, amin + asize + kEps) << name << " inside the area";
        }
    };
    axis(pic.x, pic.width, area.x, area.width, "x");
    axis(pic.y, pic.height, area.y, area.height, "y");
}

void ExpectNear(Vec2 a, Vec2 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

class MapControllerTest : public PictureFixture {};

TEST_F(MapControllerTest, PinchScalesByTheFingersSpreadWithinTheBounds) {
    struct Case {
        const char* name;
        float startScale;
        float spread, spreadTo;
        float expected;
    };
    // The expected scale is startScale * spreadTo / spread, held between 0.5 and 10: shrinking
    // gives 2 * 150 / 300 = 1, while 380 / 20 = 19 stops at 10 and 20 / 380 = 0.05 stops at 0.5.
    // The widest spread, 380, puts the fingers at x 110 and 490, still inside the area's 100 to
    // 500.
    const Case cases[] = {
        {"grow", 1, 100, 200, 2},
        {"shrink", 2, 300, 150, 1},
        {"beyond the upper bound", 1, 20, 380, 10},
        {"at the upper bound already", 8, 100, 200, 10},
        {"beyond the lower bound", 1, 380, 20, 0.5f},
        {"fingers that do not move", 3, 200, 200, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({.size = {400, 300}});
        map->SetScale(c.startScale);
        Pinch(AreaRect().Center(), c.spread, AreaRect().Center(), c.spreadTo);
        EXPECT_NEAR(map->scale(), c.expected, 1e-3f);
        // Zooming must leave the z scale alone.
        EXPECT_EQ(pic->localScale().z, 1);
        EXPECT_FALSE(map->isTwoTouch) << "the pinch ends when the fingers lift";
        ExpectKeptInArea(PicRect(), AreaRect());
    }
}

TEST_F(MapControllerTest, PinchKeepsThePictureUnderTheFingers) {
    // The picture is twice the area on both axes, so the clamp does not disturb the result. The
    // grabbed point lies (-80, -70) from the picture's centre; at scale 2 and with the fingers
    // ending at (260, 200), that centre moves to (420, 340) and the picture still covers the area.
    Build({.size = {800, 600}});
    const Vec2 centre{220, 180};
    const Vec2 centreTo{260, 200};
    const Vec2 grabbed = PicPointAt(centre);
    Pinch(centre, 100, centreTo, 200);
    EXPECT_NEAR(map->scale(), 2, 1e-3f);
    // Zooming and moving both fingers: what was under their centre is under it still (a zoom
    // about the picture's pivot would have moved it away).
    ExpectNear(PicPointAt(centreTo), grabbed);
}

TEST_F(MapControllerTest, PinchNeedsBothFingersInTheArea) {
    // The second finger starts at x 700, beyond the area's right edge at 500. The spread grows
    // from 400 to 550, so a pinch wrongly begun here would show as a scale of 1.375.
    Build({.size = {400, 300}, .masked = false});
    Input::TouchDown(0, {300, 250});
    Input::TouchDown(1, {700, 250});  // outside the area
    Frame();
    Input::TouchMove(0, {250, 250});
    Input::TouchMove(1, {800, 250});
    Frame();
    EXPECT_FALSE(map->isTwoTouch);
    EXPECT_EQ(map->scale(), 1);
}

TEST_F(MapControllerTest, OneFingerCarriesOnAfterAPinchWithoutAJump) {
    Build({.size = {800, 600}});
    Input::TouchDown(0, {250, 250});
    Input::TouchDown(1, {350, 250});
    Frame();
    Input::TouchMove(0, {225, 250});
    Input::TouchMove(1, {375, 250});
    Frame();
    EXPECT_NEAR(map->scale(), 1.5f, 1e-3f);
    Input::TouchUp(1, {375, 250});
    Frame();
    // Taken after the second finger has lifted, so it holds the place where the pinch left the
    // picture.
    const Rect before = PicRect();
    // The finger goes on from 225 to 245, 265 and 285. The first 20 pixels are spent on taking
    // hold again, so the picture moves by the remaining 40.
    for (int x = 245; x <= 285; x += 20) {
        Input::TouchMove(0, {float(x), 250});
        Frame();
    }
    Input::TouchUp(0, {285, 250});
    Frame();
    EXPECT_NEAR(PicRect().x - before.x, 285 - 225 - 20, kEps)
        << "the remaining finger takes the picture from where it is (its first move re-grabs)";
    EXPECT_NEAR(PicRect().y, before.y, kEps);
    EXPECT_NEAR(map->scale(), 1.5f, 1e-3f);
}

TEST_F(MapControllerTest, WheelZoomsAboutThePointer) {
    // With a child as the image, the scale lands on the child while the picture itself keeps scale
    // 1 and is moved; both set-ups must look the same on screen.
    for (bool child : {false, true}) {
        SCOPED_TRACE(child ? "image: a child of the picture" : "image: the picture itself");
        Build({.size = {800, 600}, .scaledChild = child});
        EXPECT_EQ(pic->localScale().x, 1);
        const Vec2 pointer{150, 150};
        const Vec2 under = PicPointAt(pointer);
        Wheel(pointer, 1);
        EXPECT_NEAR(map->scale(), 1.25f, 1e-3f);
        ExpectNear(PicPointAt(pointer), under);
        // One step back divides by the same 1.25, so scale and position both return to where they
        // started.
        Wheel(pointer, -1);
        EXPECT_NEAR(map->scale(), 1, 1e-3f);
        ExpectNear(PicPointAt(pointer), under);

        Wheel({50, 50}, 1);
        EXPECT_NEAR(map->scale(), 1, 1e-3f) << "the wheel outside the area does nothing";

        // 40 steps in a single frame would be 1.25 to the power 40, in the thousands, so the upper
        // bound decides; 80 steps back then run into the lower one.
        Wheel(pointer, 40);
        EXPECT_NEAR(map->scale(), 10, 1e-3f);
        Wheel(pointer, -80);
        EXPECT_NEAR(map->scale(), 0.5f, 1e-3f);
        ExpectKeptInArea(PicRect(), AreaRect());
        EXPECT_NEAR(scaled->localScale().x, 0.5f, 1e-3f);
        if (child) EXPECT_EQ(pic->localScale().x, 1) << "the picture moves, its child scales";
    }
}

TEST_F(MapControllerTest, DragFollowsThePointerAndIsClampedAtEachEdge) {
    // The larger picture starts with its corner at (50, 50), the smaller at (200, 200). A drag of
    // 190 to the right would bring the larger to x 240, but its left edge may not pass the area's
    // at 100; the smaller would reach 390 and stops at 500 - 200 = 300.
    struct Case {
        const char* name;
        Vec2 size;
        Vec2 delta;
        Vec2 expectedMin;  // the picture's lower-left corner on screen afterwards
    };
    // The area is 100..500 × 100..400 and the picture starts centred on (300, 250).
    const Case cases[] = {
        {"larger, a short drag", {500, 400}, {30, -20}, {80, 30}},
        {"larger, right edge", {500, 400}, {190, 0}, {100, 50}},
        {"larger, left edge", {500, 400}, {-190, 0}, {0, 50}},
        {"larger, top edge", {500, 400}, {0, 140}, {50, 100}},
        {"larger, bottom edge", {500, 400}, {0, -140}, {50, 0}},
        {"smaller, a short drag", {200, 100}, {-30, 40}, {170, 240}},
        {"smaller, right edge", {200, 100}, {190, 0}, {300, 200}},
        {"smaller, left edge", {200, 100}, {-190, 0}, {100, 200}},
        {"smaller, top edge", {200, 100}, {0, 140}, {200, 300}},
        {"smaller, bottom edge", {200, 100}, {0, -140}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({.size = c.size});
        // Each delta keeps the pointer itself inside the area (x 110 to 490, y 110 to 390), so a
        // shorter move than the delta is due to the clamp and not to the pointer leaving.
        MouseDrag({300, 250}, Vec2{300, 250} + c.delta);
        ExpectNear(PicRect().Min(), c.expectedMin);
        ExpectKeptInArea(PicRect(), AreaRect());
    }
}

TEST_F(MapControllerTest, AFingerOutsideTheAreaDoesNotDrag) {
    // Unclipped, the picture reaches beyond the area and takes presses there.
    Build({.size = {800, 600}, .masked = false});
    const Rect before = PicRect();
    // At x 60 the finger is on the picture, which spans -100 to 700, but left of the area, which
    // begins at 100.
    TouchDrag({60, 250}, {10, 250});
    EXPECT_EQ(PicRect(), before);

    // The same finger inside the area drags.
    TouchDrag({300, 250}, {250, 250});
    EXPECT_NEAR(PicRect().x, before.x - 50, kEps);
}

TEST_F(MapControllerTest, DoubleClickTogglesBetweenFitAndActualPixels) {
    struct Case {
        const char* name;
        PictureSetup setup;
        float actual, fit;
    };
    // Actual pixels need a scale of pixels / (size * canvasScale): 1600 / 400 = 4, or 1600 / (400
    // * 2) = 2 on the scaled canvas. Fit is area / size in canvas units: 200 / 400 = 0.5. For the
    // 8000 pixel picture 1:1 would be 8000 / 200 = 40, which is held to 10.
    const Case cases[] = {
        {"1600×1200 pixels in 400×300", {.size = {400, 300}, .pixels = {1600, 1200}}, 4, 1},
        // The canvas draws each unit as two screen pixels: 1:1 is half the scale.
        {"scaled canvas",
         {.size = {400, 300}, .pixels = {1600, 1200}, .canvasScale = 2, .area = {50, 50, 200, 150}},
         2,
         0.5f},
        {"1:1 beyond the upper bound", {.size = {200, 100}, .pixels = {8000, 4000}}, 10, 2},
        {"image: a child of the picture",
         {.size = {400, 300}, .pixels = {1600, 1200}, .scaledChild = true},
         4,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.setup);
        // The scaled canvas case doubles its 200×150 area at (50, 50), so every case ends up with
        // the same area on screen and the points below suit them all.
        ASSERT_EQ(AreaRect(), (Rect{100, 100, 400, 300}));
        // Off the centre on purpose: a zoom about the picture's own centre would pass unnoticed if
        // the click were there.
        const Vec2 p = AreaRect().Center() + Vec2{20, 10};
        const Vec2 under = PicPointAt(p);
        MouseClick(p);
        MouseClick(p);
        EXPECT_NEAR(map->scale(), c.actual, 1e-3f) << "1:1 first";
        ExpectNear(PicPointAt(p), under);
        // At the upper bound the picture cannot reach its pixel size (200 * 10 = 2000 instead of
        // 8000), so the width is compared just for the scales below it.
        if (c.actual < 10) {
            EXPECT_NEAR(PicRect().width, c.setup.pixels.x, 0.1f) << "one pixel per screen pixel";
        }

        MouseClick(p);
        MouseClick(p);
        EXPECT_NEAR(map->scale(), c.fit, 1e-3f) << "then fit";
        // Fitting centres the picture in the area, unlike the 1:1 step, which keeps the clicked
        // point in place.
        ExpectNear(PicRect().Center(), AreaRect().Center());
        ExpectKeptInArea(PicRect(), AreaRect());

        // The first pause parts the next click from the double click above, the second parts the
        // two slow clicks from each other. Without the first, the next click could pair with an
        // earlier one.
        harness->Advance(0.5);
        MouseClick(p);
        harness->Advance(0.5);
        MouseClick(p);
        EXPECT_NEAR(map->scale(), c.fit, 1e-3f) << "two slow clicks are no double click";
    }
}

TEST_F(MapControllerTest, DoubleTapShowsActualPixels) {
    Build({.size = {400, 300}, .pixels = {1600, 1200}});
    const Vec2 p = AreaRect().Center();
    // The two taps come from different finger ids and still count as one double tap; 1600 pixels
    // over 400 units give the scale 4.
    for (int finger : {0, 1}) {
        Input::TouchDown(finger, p);
        Frame();
        Input::TouchUp(finger, p);
        Frame();
    }
    EXPECT_NEAR(map->scale(), 4, 1e-3f);
}

TEST_F(MapControllerTest, APictureWithoutPixelsNeverDividesByZero) {
    struct Case {
        const char* name;
        PictureSetup setup;
    };
    // The ratios for fit and 1:1 have the picture's size as their divisor, and 1:1 has the pixel
    // count on top. Each case sets one or both of them to zero.
    const Case cases[] = {
        {"no rectangle, no pixels", {.size = {0, 0}}},
        {"a rectangle, no pixels yet", {.size = {400, 300}}},
        {"pixels, no rectangle", {.size = {0, 0}, .pixels = {100, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.setup);
        const Vec2 p = AreaRect().Center();
        MouseClick(p);
        MouseClick(p);
        Wheel(p, 3);
        Pinch(p, 100, p + Vec2{10, 10}, 50);
        MouseDrag(p, p + Vec2{40, 0});
        // Called directly as well, because a 0×0 rectangle gives the pointer next to nothing to
        // hit and the gestures above might not reach the picture.
        map->ToggleFitActualPixels(p);
        map->FitToArea();
        map->ShowActualPixels(p);
        map->SetScale(2);
        EXPECT_TRUE(std::isfinite(map->scale()));
        EXPECT_GE(map->scale(), 0.5f);
        EXPECT_LE(map->scale(), 10);
        // A finite scale is not enough: an infinite or NaN offset would spoil the rectangle while
        // the scale still looks right.
        EXPECT_TRUE(Finite(PicRect()));
        ExpectKeptInArea(PicRect(), AreaRect());
    }
}

}  // namespace
