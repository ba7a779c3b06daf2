// The desktop pagers drawn: the real home window template with pages from catalog-demo, drawn
// by the renderer in a real window on an Xvfb server of this test's own, and checked pixel by
// pixel (tiles as white cards, the broken-picture mark, the pager bar). VINTORELK_APP_SHOT_DIR
// keeps the screenshots.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PagerWindowFixture.h"
#include "gfx/Renderer2D.h"
#include "gfx/SceneRenderer.h"
#include "gfx/Screenshot.h"
#include "gfx/Text.h"
#include "gfx/Window.h"
#include "support/Xvfb.h"

namespace menu_test {
namespace {

struct Rgb {
    int r, g, b;
};

class PagerLookTest : public PagerWindowTest {
  protected:
    void SetUp() override {
        auto& x = test_support::Xvfb::Shared();
        if (!x.ok()) GTEST_SKIP() << "no X server: " << x.error();
        ::setenv("DISPLAY", x.display().c_str(), 1);
        gfx::WindowOptions options;
        options.title = "vintorelk pager test";
        options.width = static_cast<int>(screen.x);
        options.height = static_cast<int>(screen.y);
        options.resizable = false;
        options.vsync = false;
        std::string error;
        window = gfx::Window::Open(options, &error);
        ASSERT_TRUE(window) << error;
        engine = std::make_shared<gfx::TextEngine>();
        renderer = gfx::Renderer2D::Create(engine);
        ASSERT_TRUE(renderer);
        measurer = std::make_unique<gfx::HostTextMeasurer>(*engine);
        host::TextMeasurer::Install(measurer.get());
        PagerWindowTest::SetUp();
        if (HasFatalFailure()) return;
        scene = std::make_unique<gfx::SceneRenderer>(*renderer);
    }
    void TearDown() override {
        scene.reset();
        PagerWindowTest::TearDown();
        host::TextMeasurer::Install(nullptr);
        renderer.reset();
        window.reset();
    }
    gfx::Image Draw(const std::string& name) {
        harness->RunFrames(2);
        gfx::SceneFrame f;
        f.framebufferWidth = window->drawableWidth();
        f.framebufferHeight = window->drawableHeight();
        f.logicalWidth = screen.x;
        f.logicalHeight = screen.y;
        scene->Render(harness->scene(), f);
        gfx::Image image = renderer->Screenshot();
        window->Present();
        const std::filesystem::path file = cache.path() / (name + ".png");
        EXPECT_TRUE(gfx::SavePng(file.string(), image));
        if (const char* dir = std::getenv("VINTORELK_APP_SHOT_DIR")) {
            std::error_code ec;
            std::filesystem::copy_file(file,
                                       std::filesystem::path(dir) / ("pager-" + name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        return image;
    }
    // The pixel at a point of the object's rectangle: (fx, fy) from its bottom-left corner as
    // fractions of its size, or pixels when above 1.
    ::testing::AssertionResult ColourAt(const gfx::Image& image, const host::ViewObject* o,
                                        float fx, float fy, Rgb want, int tolerance = 4) {
        const host::Rect r = o->WorldRect();
        const float px = r.x + (fx > 1 ? fx : fx * r.width);
        const float py = r.y + (fy > 1 ? fy : fy * r.height);
        const int x = static_cast<int>(px);
        const int y = image.height - 1 - static_cast<int>(py);
        const std::uint8_t* p = image.At(x, y);
        if (!p) return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside";
        const int d =
            std::max({std::abs(p[0] - want.r), std::abs(p[1] - want.g), std::abs(p[2] - want.b)});
        if (d <= tolerance) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << o->name() << " at (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1])
               << "," << int(p[2]) << " instead of " << want.r << "," << want.g << "," << want.b;
    }

    // Pixels of the object's rectangle (10 in from its edges) that differ from `fill`.
    static int InkIn(const gfx::Image& image, const host::ViewObject* o, Rgb fill) {
        const host::Rect r = o->WorldRect();
        int n = 0;
        for (int x = static_cast<int>(r.x) + 10; x < static_cast<int>(r.x + r.width) - 10; ++x)
            for (int y = static_cast<int>(r.y) + 10; y < static_cast<int>(r.y + r.height) - 10;
                 ++y) {
                const std::uint8_t* p = image.At(x, image.height - 1 - y);
                if (p && std::max({std::abs(p[0] - fill.r), std::abs(p[1] - fill.g),
                                   std::abs(p[2] - fill.b)}) > 8)
                    ++n;
            }
        return n;
    }

    std::unique_ptr<gfx::Window> window;
    std::shared_ptr<gfx::TextEngine> engine;
    std::unique_ptr<gfx::Renderer2D> renderer;
    std::unique_ptr<gfx::HostTextMeasurer> measurer;
    std::unique_ptr<gfx::SceneRenderer> scene;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kAccent{0, 143, 255};
constexpr Rgb kEmptyFill{0xEC, 0xEE, 0xF1};
constexpr Rgb kBackground{0xF5, 0xF6, 0xF8};

TEST_F(PagerLookTest, ThePatternWindowWithAPageAndABrokenPicture) {
    Draw("start");
    auto list = FirstOf(allPatterns, 30);
    (*list->data)[3].ImgUrl = "/Image/none/missing-pattern.jpg";
    patterns->FreshScorllImage(list);
    ASSERT_EQ(Shown(Patterns()).size(), 14u);
    const gfx::Image image = Draw("patterns");
    host::ViewObject* first = MainWindow::uiLists[0].Get();
    // A white card: its margin beside the caption.
    EXPECT_TRUE(ColourAt(image, first, 3, 0.1f, kWhite));
    // The broken picture: the empty fill in the corner of its picture, the mark in its middle.
    host::ViewObject* broken = MainWindow::uiLists[3]->FindChild("Img");
    EXPECT_TRUE(ColourAt(image, broken, 6, 6, kEmptyFill));
    EXPECT_GT(InkIn(image, broken, kEmptyFill), 100) << "the broken mark shows";
    // Between the cards the window's background.
    EXPECT_TRUE(ColourAt(image, first, first->WorldRect().width + 6, 0.5f, kBackground));
    // The pager bar: a white pill with the accent go button.
    host::ViewObject* go = harness->Find("Browse/Pager/Go");
    EXPECT_TRUE(ColourAt(image, go, 5, 0.5f, kAccent, 12));
    EXPECT_TRUE(ColourAt(image, harness->Find("Browse/Pager"), 0.5f, 3, kWhite));
}

TEST_F(PagerLookTest, TheSampleWindowWithSamplesAndWithBooks) {
    // Drawn at once, before any picture is in: every tile waits with its caption.
    DownLoadManager::m_cacheDownload.clear();
    samples->FreshScorllImage(FirstOf(allSamples, 20));
    const gfx::Image waiting = Draw("waiting");
    int checked = 0;
    for (const auto& tile : YangPinControl::GetInstance()->uiLists) {
        if (browse::tile_picture::LookOf(tile.Get()) != browse::tile_picture::Look::Waiting)
            continue;
        ++checked;
        host::ViewObject* picture = tile->FindChild("Img");
        EXPECT_TRUE(ColourAt(waiting, picture, 6, 6, kEmptyFill)) << tile->name();
        EXPECT_GT(InkIn(waiting, picture, kEmptyFill), 100) << "the waiting mark shows";
        EXPECT_GT(InkIn(waiting, tile->FindChild("Name"), kWhite), 20) << "the caption shows";
    }
    EXPECT_GT(checked, 0) << "no tile was drawn waiting";
    ASSERT_EQ(Shown(Samples()).size(), 14u);
    const gfx::Image image = Draw("samples");
    host::ViewObject* first = YangPinControl::GetInstance()->uiLists[0].Get();
    EXPECT_TRUE(ColourAt(image, first, 3, 0.1f, kWhite));
    EXPECT_TRUE(
        ColourAt(image, harness->Find("SampleBrowse/SamplePager/Go"), 5, 0.5f, kAccent, 12));
    books->FreshScorllImage(FirstOf(allBooks, 9));
    ASSERT_EQ(Shown(Books()).size(), 9u);
    const gfx::Image booksImage = Draw("books");
    EXPECT_TRUE(
        ColourAt(booksImage, LinYuControl::GetInstance()->uiLists[0].Get(), 3, 0.1f, kWhite));
    // Where the samples' eighth tile was, the books' second row is empty: background.
    EXPECT_TRUE(ColourAt(booksImage, YangPinControl::GetInstance()->uiLists[12].Get(), 0.5f, 0.5f,
                         kBackground));
}

}  // namespace
}  // namespace menu_test
