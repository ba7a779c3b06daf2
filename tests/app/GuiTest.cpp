// The real executable on an Xvfb server of this test's own: the gallery drawn by the
// renderer, screenshots taken by the driver, pixels checked against the rectangles of the
// dumped tree (Xvfb has one pixel per point). VINTORELK_APP_SHOT_DIR keeps the screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "ProgramRunner.h"
#include "support/Xvfb.h"

using app_test::PixelRect;
using app_test::Png;
using app_test::TempDir;

namespace {

struct Rgb {
    int r, g, b;
};

int Diff(const std::uint8_t* p, Rgb c) {
    return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

::testing::AssertionResult ColourAt(const Png& png, int x, int y, Rgb want, int tolerance = 3) {
    if (x < 0 || y < 0 || x >= png.width || y >= png.height)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the image";
    const std::uint8_t* p = png.At(x, y);
    if (Diff(p, want) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << x << ", " << y << ") found " << int(p[0]) << "," << int(p[1]) << ","
           << int(p[2]) << " instead of " << want.r << "," << want.g << "," << want.b;
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kAccent{0, 143, 255};

void KeepShot(const std::string& file, const std::string& name) {
    if (const char* dir = std::getenv("VINTORELK_APP_SHOT_DIR")) {
        std::error_code ec;
        std::filesystem::copy_file(file, std::filesystem::path(dir) / name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
}

class Gui : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& x = test_support::Xvfb::Shared();
        if (!x.ok()) GTEST_SKIP() << "no X server: " << x.error();
        env["DISPLAY"] = x.display();
    }
    // Runs the gallery with a script; the screenshot and tree it names are in `dir`.
    app_test::RunResult Gallery(const std::vector<std::string>& layout, const std::string& steps) {
        auto script = app_test::WriteScript(dir, "s.txt", steps);
        std::vector<std::string> args{"--scene", "Gallery", "--script", script};
        args.insert(args.end(), layout.begin(), layout.end());
        return app_test::RunProgram(dir, args, env);
    }
    TempDir dir;
    std::map<std::string, std::string> env;
};

TEST_F(Gui, GalleryPixels) {
    const std::string shot = dir / "desktop.png", tree = dir / "tree.json";
    auto r = Gallery({"--layout", "desktop", "--size", "1600x900"},
                     "sleep 0.3\nscreenshot " + shot + "\ndump-tree " + tree + "\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    KeepShot(shot, "gallery-desktop.png");
    auto png = app_test::ReadPng(shot);
    auto t = app_test::ReadTree(tree);
    ASSERT_TRUE(png && t);
    ASSERT_EQ(png->width, 1600);
    ASSERT_EQ(png->height, 900);
    auto rect = [&](const std::string& path) {
        const auto* node = t->Find("Canvas/Cards/" + path);
        EXPECT_TRUE(node) << path;
        return node ? app_test::ToPixels(*node, png->height) : PixelRect{};
    };

    // A tinted quad shows its colour at its centre.
    PixelRect tinted = rect("Shapes/Tinted");
    EXPECT_TRUE(ColourAt(*png, tinted.cx(), tinted.cy(), kAccent));

    // Draw order: where the later sibling overlaps the earlier one, the later one shows.
    PixelRect back = rect("Transforms/Overlap/Back"), front = rect("Transforms/Overlap/Front");
    ASSERT_LT(front.x0, back.x1);
    ASSERT_LT(back.y0, front.y1);
    EXPECT_TRUE(ColourAt(*png, (front.x0 + back.x1) / 2, (front.y0 + back.y1) / 2, {94, 107, 115}));
    EXPECT_TRUE(ColourAt(*png, back.x0 + 8, back.y0 + 8 + 6, {200, 162, 122}));

    // The scroll view's mask cuts its rows: row 4 runs past the viewport's bottom edge.
    PixelRect view = rect("Scroll/ScrollView"), row4 = rect("Scroll/ScrollView/Content/Row4");
    ASSERT_GT(row4.y1, view.y1 + 6);
    ASSERT_LT(row4.y0, view.y1 - 6);
    EXPECT_TRUE(ColourAt(*png, row4.x1 - 12, view.y1 - 4, {230, 243, 255}));
    EXPECT_TRUE(ColourAt(*png, row4.x1 - 12, view.y1 + 4, kWhite));
    PixelRect row6 = rect("Scroll/ScrollView/Content/Row6");
    EXPECT_TRUE(ColourAt(*png, row6.cx(), row6.cy(), kWhite));

    // Text: ink inside each label's rectangle, none in a band around it.
    for (const char* label : {"Type/English", "Type/Chinese"}) {
        PixelRect box = rect(label);
        int ink = 0, stray = 0;
        for (int y = box.y0 - 8; y < box.y1 + 8; ++y)
            for (int x = box.x0 - 8; x < box.x1 + 8; ++x) {
                const bool inside =
                    x >= box.x0 - 1 && x < box.x1 + 1 && y >= box.y0 - 1 && y < box.y1 + 1;
                const int d = Diff(png->At(x, y), kWhite);
                if (inside && d > 100) ++ink;
                if (!inside && d > 24) ++stray;
            }
        EXPECT_GT(ink, 300) << label;
        EXPECT_EQ(stray, 0) << label;
    }

    // The panel turned by 90 degrees stands upright: 96 x 300 reference pixels become a
    // tall shape on screen, filled along its length and empty beside it.
    PixelRect turned = rect("Transforms/TurnedSlot/Turned");
    const int w = turned.x1 - turned.x0, h = turned.y1 - turned.y0;
    EXPECT_GT(h, 2 * w);
    EXPECT_TRUE(ColourAt(*png, turned.cx() - w * 3 / 10, turned.cy(), kAccent));
    EXPECT_TRUE(ColourAt(*png, turned.cx() - w * 3 / 10, turned.y0 + h / 10, kAccent));
    EXPECT_TRUE(ColourAt(*png, turned.cx() - h * 4 / 10, turned.cy(), kWhite));
    EXPECT_TRUE(ColourAt(*png, turned.cx() + h * 4 / 10, turned.cy(), kWhite));

    // The render texture shows the world-space canvas: its background colour at a corner and
    // the accent band of the panel inside.
    PixelRect view3d = rect("Media/View");
    EXPECT_TRUE(ColourAt(*png, view3d.x0 + 14, view3d.y1 - 14, {234, 244, 255}, 4));
    int accent = 0;
    for (int y = view3d.y0; y < view3d.y1; ++y)
        for (int x = view3d.x0; x < view3d.x1; ++x) accent += Diff(png->At(x, y), kAccent) < 8;
    EXPECT_GT(accent, 1000);
}

// Input through the driver reaches the host and the next frames show it: the mouse on the
// desktop layout, a touch on the phone layout.
TEST_F(Gui, ClickChangesTheLabelOnScreen) {
    for (const char* layout : {"desktop", "phone"}) {
        SCOPED_TRACE(layout);
        const std::string before = dir / "before.png", after = dir / "after.png",
                          tree = dir / "tree.json";
        auto r = Gallery({"--layout", layout}, "screenshot " + before +
                                                   "\nclick Controls/ClickMe\n"
                                                   "wait-text Controls/Count \"Clicked 点击 1\" 3\n"
                                                   "screenshot " +
                                                   after + "\ndump-tree " + tree + "\nquit\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        KeepShot(after, std::string("gallery-") + layout + ".png");
        auto a = app_test::ReadPng(before), b = app_test::ReadPng(after);
        auto t = app_test::ReadTree(tree);
        ASSERT_TRUE(a && b && t);
        ASSERT_EQ(a->width, b->width);
        PixelRect count = app_test::ToPixels(*t->Find("Canvas/Cards/Controls/Count"), b->height);
        int changed = 0, elsewhere = 0;
        for (int y = 0; y < b->height; ++y)
            for (int x = 0; x < b->width; ++x) {
                const bool inLabel = x >= count.x0 && x < count.x1 && y >= count.y0 && y < count.y1;
                const std::uint8_t* p = a->At(x, y);
                const bool differs = Diff(b->At(x, y), {p[0], p[1], p[2]}) > 40;
                (inLabel ? changed : elsewhere) += differs;
            }
        EXPECT_GT(changed, 40);
        // Only the label (and the button's hover tint under the mouse) may change.
        PixelRect button = app_test::ToPixels(*t->Find("Canvas/Cards/Controls/ClickMe"), b->height);
        EXPECT_LT(elsewhere, (button.x1 - button.x0) * (button.y1 - button.y0) + 10);
    }
}

// The gallery shows a world-space canvas through a camera's render texture: the camera fills
// it anew each frame, so every frame is drawn, at rest too.
TEST_F(Gui, ACameraViewOnScreenDrawsEveryFrame) {
    const std::string a = dir / "a.json", b = dir / "b.json";
    auto r = Gallery({"--layout", "desktop"},
                     "sleep 0.5\ndump-tree " + a + "\nsleep 1\ndump-tree " + b + "\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto ta = app_test::ReadTree(a), tb = app_test::ReadTree(b);
    ASSERT_TRUE(ta && tb);
    ASSERT_TRUE(ta->doc.contains("frames") && tb->doc.contains("frames"));
    const auto run =
        tb->doc["frames"]["run"].get<long long>() - ta->doc["frames"]["run"].get<long long>();
    const auto drawn =
        tb->doc["frames"]["drawn"].get<long long>() - ta->doc["frames"]["drawn"].get<long long>();
    EXPECT_GE(run, 10);
    EXPECT_EQ(drawn, run);
}

TEST_F(Gui, ScreenshotToAMissingFolderFailsTheStep) {
    auto r = Gallery({}, "sleep 0.1\nscreenshot /nonexistent/folder/a.png\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(":2: screenshot /nonexistent/folder/a.png: cannot write "
                            "/nonexistent/folder/a.png"),
              std::string::npos)
        << r.output;
}

}  // namespace
