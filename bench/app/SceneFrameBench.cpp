// Frame CPU time of a screen of 24 picture tiles (rounded card with a shadow, a picture, two
// labels) through the whole path: Scene::Frame (layout, hooks), the tree walker and the
// OpenGL renderer. "NoText" draws the same screen with empty labels; the difference is the
// share of text. Counters show that unchanged labels lay out and rasterise nothing.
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
#include "host/Scene.h"
#include "host/Template.h"
#include "host/Time.h"
#ifdef VINTORELK_BENCH_XVFB
#include "support/Xvfb.h"
#endif

namespace {

constexpr int kWidth = 540, kHeight = 960, kTiles = 24;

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

struct Bench {
    std::unique_ptr<gfx::Window> window;
    std::unique_ptr<gfx::Renderer2D> renderer;
    std::unique_ptr<gfx::SceneRenderer> walker;
    std::unique_ptr<host::Scene> scene;
    std::vector<host::Text*> labels;
    std::vector<std::string> texts;
};

Bench* Setup() {
    static Bench* bench = [] {
#ifdef VINTORELK_BENCH_XVFB
        if (!std::getenv("DISPLAY") && !test_support::Xvfb::Shared().ok()) return (Bench*)nullptr;
#endif
        host::RegisterBuiltinComponents();
        auto* b = new Bench();
        gfx::WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.vsync = false;
        b->window = gfx::Window::Open(options);
        if (!b->window) return (Bench*)nullptr;
        b->renderer = gfx::Renderer2D::Create();
        b->walker = std::make_unique<gfx::SceneRenderer>(*b->renderer);
        b->scene = std::make_unique<host::Scene>();
        b->scene->SetScreenSize({kWidth, kHeight});
        std::string json = R"({"name": "Canvas", "rect": {"stretch": true},
          "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                          "referenceResolution": [1440, 2560]},
                         {"type": "GridLayoutGroup", "cellSize": [440, 300], "spacing": [24, 24],
                          "padding": [24, 24, 24, 24]}],
          "children": [)";
        for (int i = 0; i < kTiles; ++i) {
            if (i) json += ",";
            json += TileJson(i);
        }
        json += "]}";
        std::string error;
        auto t = host::Template::Parse(json, "bench", &error);
        if (!t) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return (Bench*)nullptr;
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
        return b;
    }();
    return bench;
}

void Frame(Bench& b) {
    b.scene->Frame(1.0f / 30);
    gfx::SceneFrame f;
    f.framebufferWidth = b.window->drawableWidth();
    f.framebufferHeight = b.window->drawableHeight();
    f.logicalWidth = kWidth;
    f.logicalHeight = kHeight;
    b.walker->Render(*b.scene, f);
}

void TileScreen(benchmark::State& state, bool withText) {
    Bench* b = Setup();
    if (!b) {
        state.SkipWithError("no display");
        return;
    }
    for (size_t i = 0; i < b->labels.size(); ++i) b->labels[i]->text = withText ? b->texts[i] : "";
    Frame(*b);  // warm: pictures uploaded, glyphs rasterised, layouts cached
    b->window->Present();
    const auto glyphs = b->renderer->stats().glyphsRasterized;
    const auto layouts = b->renderer->text().counters().layoutsComputed;
    const auto uploads = b->renderer->stats().textureUploads;
    for (auto _ : state) {
        Frame(*b);
        state.PauseTiming();
        b->window->Present();  // the GPU's work, outside the frame's CPU time
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["glyphs_rasterised_per_frame"] =
        static_cast<double>(b->renderer->stats().glyphsRasterized - glyphs) / frames;
    state.counters["layouts_per_frame"] =
        static_cast<double>(b->renderer->text().counters().layoutsComputed - layouts) / frames;
    state.counters["uploads_per_frame"] =
        static_cast<double>(b->renderer->stats().textureUploads - uploads) / frames;
    state.counters["quads"] = static_cast<double>(b->renderer->stats().quads);
}

void BM_TileScreen(benchmark::State& state) {
    TileScreen(state, true);
}
void BM_TileScreenNoText(benchmark::State& state) {
    TileScreen(state, false);
}
BENCHMARK(BM_TileScreen)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_TileScreenNoText)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
