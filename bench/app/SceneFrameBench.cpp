// Frame CPU time of a screen of 24 picture tiles (rounded card with a shadow, a picture, two
// labels) through the whole path: Scene::Frame (layout, hooks), the tree walker and the
// OpenGL renderer. "NoText" draws the same screen with empty labels; the difference is the
// share of text. Counters show that unchanged labels lay out and rasterise nothing.
// "ScrollTiles" is a scroll view of 300 of the same tiles behind a Mask, scrolled a little
// every frame: tiles outside the viewport are neither listed nor drawn, so its frame should
// cost about what the 24-tile screen costs ("listed" counts the objects the walker drew from).
//
// Run (release preset, pinned to the cores benchmarks use):
//   taskset -c 2-9 xvfb-run -a build/release/bench/app/app_frame_bench
// (without DISPLAY the bench starts its own Xvfb when the test support library is built).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Renderer2D.h"
#include "gfx/SceneRenderer.h"
#include "gfx/Window.h"
#include "host/Graphics.h"
#include "host/Instantiate.h"
#include "host/Layout.h"
#include "host/Scene.h"
#include "host/ScrollRect.h"
#include "host/Template.h"
#include "host/Time.h"
#ifdef VINTORELK_BENCH_XVFB
#include "support/Xvfb.h"
#endif

namespace {

constexpr int kWidth = 540, kHeight = 960, kTiles = 24, kScrollTiles = 300;

std::string TileJson(int i) {
    return R"({"name": "Tile)" + std::to_string(i) + R"(", "rect": {"size": [440, 300]},
      "components": [{"type": "Image", "color": "#FFFFFF", "cornerRadius": 24, "shadowSize": 24}],
      "children": [
        {"name": "Picture", "rect": {"anchorMin": [0, 0.3], "anchorMax": [1, 1], "sizeDelta": [-24, -24]},
         "components": [{"type": "Image", "cornerRadius": 16}]},
        {"name": "Title", "rect": {"anchorMin": [0, 0.12], "anchorMax": [1, 0.3], "sizeDelta": [-24, 0]},
         "components": [{"type": "Text", "fontSize": 34, "fontStyle": "Bold", "color": "#333333",
                         "text": "Oak Natural )" +
           std::to_string(i + 1) + R"( 橡木原色"}]},
        {"name": "Sub", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.12], "sizeDelta": [-24, 0]},
         "components": [{"type": "Text", "fontSize": 24, "color": "#737173",
                         "text": "Surface 表面 · 1200 × 600 mm · No. )" +
           std::to_string(700 + i) + R"("}]}]})";
}

// The window and renderer every case draws with.
struct Display {
    std::unique_ptr<gfx::Window> window;
    std::unique_ptr<gfx::Renderer2D> renderer;
};

Display* OpenDisplay() {
    static Display* display = [] {
#ifdef VINTORELK_BENCH_XVFB
        if (!std::getenv("DISPLAY") && !test_support::Xvfb::Shared().ok()) return (Display*)nullptr;
#endif
        host::RegisterBuiltinComponents();
        auto* d = new Display();
        gfx::WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.vsync = false;
        d->window = gfx::Window::Open(options);
        if (!d->window) return (Display*)nullptr;
        d->renderer = gfx::Renderer2D::Create();
        return d;
    }();
    return display;
}

struct Bench {
    Display* display = nullptr;
    std::unique_ptr<gfx::SceneRenderer> walker;
    std::unique_ptr<host::Scene> scene;
    std::vector<host::Text*> labels;
    std::vector<std::string> texts;
    host::ScrollRect* scroll = nullptr;
};

std::string Tiles(int count) {
    std::string json;
    for (int i = 0; i < count; ++i) {
        if (i) json += ",";
        json += TileJson(i);
    }
    return json;
}

// The 24 tiles laid out by a grid on the canvas itself.
std::string GridScreen() {
    return R"({"name": "Canvas", "rect": {"stretch": true},
      "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                      "referenceResolution": [1440, 2560]},
                     {"type": "GridLayoutGroup", "cellSize": [440, 300], "spacing": [24, 24],
                      "padding": [24, 24, 24, 24]}],
      "children": [)" +
           Tiles(kTiles) + "]}";
}

// kScrollTiles of the same tiles in the content of a masked scroll view that fills the
// canvas; about as many of them are in view as the grid screen shows.
std::string ScrollScreen() {
    return R"({"name": "Canvas", "rect": {"stretch": true},
      "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                      "referenceResolution": [1440, 2560]}],
      "children": [{"name": "Scroll", "rect": {"stretch": true},
        "components": [{"type": "Image", "color": "#F5F5F7"}, {"type": "Mask"},
                       {"type": "ScrollRect", "horizontal": false, "movementType": "Clamped",
                        "inertia": false}],
        "children": [{"name": "Content",
          "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
          "components": [{"type": "GridLayoutGroup", "cellSize": [440, 300], "spacing": [24, 24],
                          "padding": [24, 24, 24, 24]}],
          "children": [)" +
           Tiles(kScrollTiles) + "]}]}]}";
}

Bench* MakeBench(const std::string& json) {
    Display* d = OpenDisplay();
    if (!d) return nullptr;
    auto* b = new Bench();
    b->display = d;
    b->walker = std::make_unique<gfx::SceneRenderer>(*d->renderer);
    b->scene = std::make_unique<host::Scene>();
    b->scene->SetScreenSize({kWidth, kHeight});
    std::string error;
    auto t = host::Template::Parse(json, "bench", &error);
    if (!t) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    host::ViewObject* root = host::Instantiate(t, nullptr);
    int i = 0;
    for (host::Image* image : root->GetComponentsInChildren<host::Image>()) {
        if (image->viewObject()->name() != "Picture") continue;
        std::vector<std::uint8_t> px(256 * 256 * 4);
        for (size_t k = 0; k < px.size(); k += 4) {
            px[k] = static_cast<std::uint8_t>(i * 10);
            px[k + 1] = static_cast<std::uint8_t>(k / 1024);
            px[k + 2] = 120;
            px[k + 3] = 255;
        }
        image->picture = std::make_shared<host::Picture>(256, 256, std::move(px));
        ++i;
    }
    for (host::Text* text : root->GetComponentsInChildren<host::Text>()) {
        b->labels.push_back(text);
        b->texts.push_back(text->text);
    }
    if ((b->scroll = root->GetComponentInChildren<host::ScrollRect>())) {
        host::ViewObject* content = b->scroll->viewObject()->FindChild("Content");
        b->scroll->content = content;
        b->scene->Frame(0);  // the grid's rectangle is known: give the content its height
        auto* grid = content->GetComponent<host::GridLayoutGroup>();
        content->SetSizeDelta({0, grid->PreferredHeight()});
    }
    return b;
}

Bench* GridBench() {
    static Bench* bench = MakeBench(GridScreen());
    return bench;
}

Bench* ScrollBench() {
    static Bench* bench = MakeBench(ScrollScreen());
    return bench;
}

void Frame(Bench& b) {
    b.scene->Frame(1.0f / 30);
    gfx::SceneFrame f;
    f.framebufferWidth = b.display->window->drawableWidth();
    f.framebufferHeight = b.display->window->drawableHeight();
    f.logicalWidth = kWidth;
    f.logicalHeight = kHeight;
    b.walker->Render(*b.scene, f);
}

// A little further every frame (reference pixels), back to the top at the end.
void Scroll(Bench& b) {
    if (!b.scroll) return;
    host::ViewObject* content = b.scroll->content.Get();
    const float before = content->anchoredPosition().y;
    b.scroll->ScrollBy({0, 7});
    if (content->anchoredPosition().y == before) b.scroll->SetVerticalNormalizedPosition(1);
}

void TileScreen(benchmark::State& state, Bench* b, bool withText) {
    if (!b) {
        state.SkipWithError("no display");
        return;
    }
    gfx::Renderer2D& renderer = *b->display->renderer;
    for (size_t i = 0; i < b->labels.size(); ++i) b->labels[i]->text = withText ? b->texts[i] : "";
    Frame(*b);  // warm: pictures uploaded, glyphs rasterised, layouts cached
    b->display->window->Present();
    const auto glyphs = renderer.stats().glyphsRasterized;
    const auto layouts = renderer.text().counters().layoutsComputed;
    const auto uploads = renderer.stats().textureUploads;
    for (auto _ : state) {
        Scroll(*b);
        Frame(*b);
        state.PauseTiming();
        b->display->window->Present();  // the GPU's work, outside the frame's CPU time
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["glyphs_rasterised_per_frame"] =
        static_cast<double>(renderer.stats().glyphsRasterized - glyphs) / frames;
    state.counters["layouts_per_frame"] =
        static_cast<double>(renderer.text().counters().layoutsComputed - layouts) / frames;
    state.counters["uploads_per_frame"] =
        static_cast<double>(renderer.stats().textureUploads - uploads) / frames;
    state.counters["quads"] = static_cast<double>(renderer.stats().quads);
    state.counters["listed"] = static_cast<double>(b->walker->drawList().items().size());
}

void BM_TileScreen(benchmark::State& state) {
    TileScreen(state, GridBench(), true);
}
void BM_TileScreenNoText(benchmark::State& state) {
    TileScreen(state, GridBench(), false);
}
// 300 tiles scrolled by 7 reference pixels a frame; compare with BM_TileScreen.
void BM_ScrollTiles(benchmark::State& state) {
    TileScreen(state, ScrollBench(), true);
}
BENCHMARK(BM_TileScreen)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_TileScreenNoText)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ScrollTiles)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
