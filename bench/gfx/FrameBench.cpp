// Frame CPU time of a showroom grid: 24 picture tiles (shadow, rounded card, picture, two
// labels) drawn through the renderer, the shape the phone layout's lists take. Counters show
// the share of text and that unchanged labels rasterise and lay out nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Renderer2D.h"
#include "gfx/Window.h"
#ifdef VINTORELK_BENCH_XVFB
#include "support/Xvfb.h"
#endif

namespace {

constexpr int kWidth = 540, kHeight = 960;
// Three columns of eight rows fill the window: the last tile (i = 23) starts at x = 12 + 2 * 176 =
// 364 and y = 12 + 7 * 118 = 838, so its 164 x 108 card ends at 528 and 946, inside 540 x 960. A
// ninth row would not fit.
constexpr int kTiles = 24;

// The buffers in `pictures` must stay unchanged and in place after Setup: DrawFrame passes each
// one's address to PictureTexture twice, as the first argument and as the pixels.
struct Scene {
    std::unique_ptr<gfx::Window> window;
    std::unique_ptr<gfx::Renderer2D> renderer;
    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<std::string> titles, subtitles;
};

// The first call builds the scene and the static keeps the result, null included, so a failed
// attempt is not repeated and both tile benchmarks draw with the same window and renderer. Nothing
// deletes the scene.
Scene* Setup() {
    static Scene* scene = [] {
#ifdef VINTORELK_BENCH_XVFB
        // An existing DISPLAY wins; the virtual server is asked for only when none is set. The
        // cast makes this return agree with the others, since the lambda's return type is deduced.
        if (!std::getenv("DISPLAY") && !test_support::Xvfb::Shared().ok()) return (Scene*)nullptr;
#endif
        auto* s = new Scene();
        gfx::WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.vsync = false;
        s->window = gfx::Window::Open(options);
        if (!s->window) return (Scene*)nullptr;
        s->renderer = gfx::Renderer2D::Create();
        for (int i = 0; i < kTiles; ++i) {
            std::vector<std::uint8_t> px(256 * 256 * 4);
            for (size_t k = 0; k < px.size(); k += 4) {
                // A row is 256 * 4 = 1024 bytes, so k / 1024 is the row number, 0 to 255, which
                // makes a green ramp across the rows. Red differs per tile and peaks at 23 * 10 =
                // 230, within a byte.
                px[k] = static_cast<std::uint8_t>(i * 10),
                px[k + 1] = static_cast<std::uint8_t>(k / 1024);
                px[k + 2] = 120, px[k + 3] = 255;
            }
            s->pictures.push_back(std::move(px));
            s->titles.push_back("Oak Natural " + std::to_string(i + 1) + " 橡木原色");
            s->subtitles.push_back("Surface 表面 · 1200 × 600 mm · No. " + std::to_string(700 + i));
        }
        return s;
    }();
    return scene;
}

// Draws one frame; returns the seconds spent in text.
double DrawFrame(Scene& s, bool withText) {
    gfx::Renderer& r = *s.renderer;
    r.BeginFrame({kWidth, kHeight, 0, 0, gfx::Color::FromRgb(0xEEF0F2), true});
    double text = 0;
    gfx::TextStyle title, sub;
    title.size = 18;
    title.bold = true;
    sub.size = 13;
    for (int i = 0; i < kTiles; ++i) {
        float x = 12.0f + static_cast<float>(i % 3) * 176,
              y = 12.0f + static_cast<float>(i / 3) * 118;
        gfx::RectF card{x, y, 164, 108};
        r.DrawShadow(card, {}, 10, 12, {0, -3}, {0, 0, 0, 0.2f});
        gfx::Quad q;
        q.rect = card;
        q.cornerRadius = 10;
        r.DrawQuad(q);
        gfx::Quad pic;
        pic.rect = {x + 6, y + 40, 152, 62};
        pic.cornerRadius = 6;
        pic.texture = r.PictureTexture(s.pictures[i].data(), 1, {s.pictures[i].data(), 256, 256});
        r.DrawQuad(pic);
        if (withText) {
            // The span covers obtaining the layouts and the DrawText calls; anything EndFrame does
            // for the text counts towards the frame's total but not here.
            auto start = std::chrono::steady_clock::now();
            r.DrawText(*r.text().Layout(s.titles[i], title, 152, 22),
                       gfx::Mat4::Translate(x + 6, y + 18), gfx::Color::FromRgb(0x22262B));
            r.DrawText(*r.text().Layout(s.subtitles[i], sub, 152, 16),
                       gfx::Mat4::Translate(x + 6, y + 3), gfx::Color::FromRgb(0x7A828C));
            text += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    r.EndFrame();
    return text;
}

// Google Benchmark may call this several times while it settles on an iteration count, so each
// call draws its own warm frame before taking baselines.
void TileFrame(benchmark::State& state, bool withText) {
    Scene* s = Setup();
    if (!s) {
        state.SkipWithError("no display");
        return;
    }
    DrawFrame(*s, withText);  // warm: pictures uploaded, glyphs rasterised, layouts cached
    s->window->Present();
    const auto& stats = s->renderer->stats();
    // Copied after the warm frame, so that the differences below leave out first-time work and
    // cover the measured frames alone.
    auto glyphs = stats.glyphsRasterized;
    auto layouts = s->renderer->text().counters().layoutsComputed;
    auto uploads = stats.textureUploads;
    double text = 0, total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        text += DrawFrame(*s, withText);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        s->window->Present();  // the GPU's work, outside the frame's CPU time
        state.ResumeTiming();
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["text_share"] = total > 0 ? text / total : 0;
    state.counters["glyphs_rasterised_per_frame"] =
        static_cast<double>(stats.glyphsRasterized - glyphs) / frames;
    state.counters["layouts_per_frame"] =
        static_cast<double>(s->renderer->text().counters().layoutsComputed - layouts) / frames;
    state.counters["uploads_per_frame"] =
        static_cast<double>(s->renderer->stats().textureUploads - uploads) / frames;
    state.counters["draw_calls"] = static_cast<double>(stats.drawCalls);
    state.counters["quads"] = static_cast<double>(stats.quads);
}

void BM_TileFrame(benchmark::State& state) {
    TileFrame(state, true);
}
void BM_TileFrameWithoutText(benchmark::State& state) {
    TileFrame(state, false);
}

// What a label costs when its layout is not cached: shaping and line breaking.
void BM_LabelLayoutUncached(benchmark::State& state) {
    // Created outside the loop, so its construction is not timed. The loop calls Compute where
    // DrawFrame calls Layout, with a subtitle's font size and box; the string is the one tile i =
    // 12 gets (700 + 12).
    gfx::TextEngine engine;
    gfx::TextStyle style;
    style.size = 13;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            engine.Compute("Surface 表面 · 1200 × 600 mm · No. 712", style, 152, 16));
}

BENCHMARK(BM_TileFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileFrameWithoutText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelLayoutUncached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
