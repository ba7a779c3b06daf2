// Costs of the scene host's hot paths, each beside the plain loop it should stay close to:
//   one frame over 10,000 components with a trivial Update (one or ten per object) against a
//   loop of virtual calls over the same components; hit testing one point against 10,000
//   raycast targets against a linear scan of the same rectangles; Instantiate of a 200-object
//   template.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "host/Canvas.h"
#include "host/DrawList.h"
#include "host/EventSystem.h"
#include "host/Graphics.h"
#include "host/Instantiate.h"
#include "host/Registration.h"
#include "host/Scene.h"
#include "host/Template.h"
#include "host/Time.h"

using namespace host;

namespace {

struct Ticker : Component {
    long long ticks = 0;
    void Update() override { ++ticks; }
};

constexpr int kComponents = 10000;

void FillScene(Scene& scene, int perObject) {
    ViewObject* root = scene.CreateObject("Root");
    for (int i = 0; i < kComponents / perObject; ++i) {
        std::string name = "O";
        name += std::to_string(i);
        ViewObject* o = scene.CreateObject(name, root);
        for (int k = 0; k < perObject; ++k) o->AddComponent<Ticker>();
    }
    scene.Frame(1.0f / 30);  // Start runs once
}

void BM_Frame(benchmark::State& state) {
    const int perObject = static_cast<int>(state.range(0));
    Time::Reset();
    Scene scene;
    FillScene(scene, perObject);
    for (auto _ : state) scene.Frame(1.0f / 30);
    state.SetItemsProcessed(state.iterations() * kComponents);
    state.counters["objects"] = kComponents / perObject;
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_VirtualLoop(benchmark::State& state) {
    const int perObject = static_cast<int>(state.range(0));
    Time::Reset();
    Scene scene;
    FillScene(scene, perObject);
    std::vector<Component*> list;
    for (ViewObject* o : scene.AllObjects())
        for (auto& c : o->components()) list.push_back(c.get());
    for (auto _ : state) {
        for (Component* c : list) c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_VirtualLoop)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// 10,000 non-overlapping 10x8 rectangles on a 1000x800 screen; the point hits the one drawn
// first, so both the hit test and the scan look at every rectangle.
constexpr Vec2 kProbe{5, 4};

void BuildTargets(Scene& scene) {
    scene.SetScreenSize({1000, 800});
    ViewObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < kComponents; ++i) {
        ViewObject* o = scene.CreateObject("T", canvas);
        o->SetIsRect(true);
        o->SetAnchors({0, 0}, {0, 0});
        o->SetPivot({0, 0});
        o->SetSizeDelta({10, 8});
        o->SetAnchoredPosition({float(i % 100) * 10, float(i / 100) * 8});
        o->AddComponent<Image>();
    }
    scene.UpdateLayout();
}

void BM_Raycast(benchmark::State& state) {
    Time::Reset();
    Scene scene;
    BuildTargets(scene);
    DrawList list;
    list.Update(scene, true);
    if (list.targets().size() != size_t(kComponents)) state.SkipWithError("targets missing");
    for (auto _ : state) {
        list.Update(scene);  // nothing moved: no rebuild
        benchmark::DoNotOptimize(list.Raycast(kProbe));
    }
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_LinearScan(benchmark::State& state) {
    Time::Reset();
    Scene scene;
    BuildTargets(scene);
    std::vector<Rect> rects;
    for (ViewObject* o : scene.Find("Canvas")->children()) rects.push_back(o->WorldRect());
    for (auto _ : state) {
        const Rect* hit = nullptr;
        for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
            if (it->Contains(kProbe)) {
                hit = &*it;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_LinearScan)->Unit(benchmark::kMicrosecond);

// A 200-object template: a root, 19 rows (an Image and a Button) of a label and 8 cells (each
// with an Image), and 9 plain spacers.
std::string TemplateJson() {
    std::string cells;
    for (int c = 0; c < 8; ++c) {
        if (c) cells += ",";
        cells += "{\"name\": \"Cell";
        cells += std::to_string(c);
        cells +=
            "\", \"rect\": {\"anchor\": [0, 1], \"size\": [40, 40]}, "
            "\"components\": [{\"type\": \"Image\", \"color\": \"#808080\"}]}";
    }
    std::string rows;
    for (int r = 0; r < 19; ++r) {
        std::string name = "Row";
        name += std::to_string(r);
        if (r) rows += ",";
        rows += "{\"name\": \"";
        rows += name;
        rows +=
            "\", \"rect\": {\"anchorMin\": [0, 1], \"anchorMax\": [1, 1], \"size\": [0, 48]}, "
            "\"components\": [{\"type\": \"Image\"}, {\"type\": \"Button\", \"targetGraphic\": \"";
        rows += name;
        rows +=
            "\"}], \"children\": [{\"name\": \"Label\", \"components\": "
            "[{\"type\": \"Text\", \"text\": \"Row\", \"fontSize\": 24}]},";
        rows += cells;
        rows += "]}";
    }
    std::string json = "{\"name\": \"List\", \"rect\": {\"stretch\": true}, \"children\": [";
    json += rows;
    for (int k = 0; k < 9; ++k) json += ", {\"name\": \"Spacer\"}";
    json += "]}";
    return json;
}

void BM_Instantiate200(benchmark::State& state) {
    RegisterBuiltinComponents();
    Time::Reset();
    Scene scene;
    std::string error;
    TemplatePtr t = Template::Parse(TemplateJson(), "bench", &error);
    if (!t) {
        state.SkipWithError(error.c_str());
        return;
    }
    int objects = 0;
    t->root()->ForEachInSubtree([&](ViewObject*) { ++objects; });
    ViewObject* parent = scene.CreateObject("Parent");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ViewObject* copy = Instantiate(t, parent);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        scene.DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["us_per_object"] =
        seconds * 1e6 / (double(state.iterations()) * std::max(1, objects));
}
BENCHMARK(BM_Instantiate200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
