// What walking the catalogue costs (release build): catalog-demo on loopback, the service
// client signed in with the demo account, and for every leaf category below the patterns
// (root 1) and samples (root 12, less its application fields, which list sample books)
// the leaf's materials requested (NetWork::PostMaterialModel) and every list picture shown
// once: the phone's result grid of RawImage tiles fed by DownLoadManager, scrolled a screen
// at a time and drawn by the real renderer under Xvfb until each tile in view shows its
// picture, then destroyed for the next leaf, as a menu refills its grid.
//
//   taskset -c 2-9 build/release/bench/browse/walk_bench [walk|tap] [CACHE_MIB|0] [DEMO]
//
// DEMO: the catalog-demo program (build/release/catalog-demo/catalog-demo) to run as a process
// of its own, so that the peak resident memory is the client's alone; without it the server
// runs inside the bench (catalog_demo::StartTestServer) and its memory counts too. A CACHE_MIB
// of 0 keeps the downloader's default bound.
//
// walk: the whole walk into an empty disk cache; prints the leaves, materials and pictures,
//       the decoded pixel bytes, the memory cache's bound (CACHE_MIB, default the
//       downloader's) and the peak resident memory of the process (VmHWM).
// tap:  the same walk to warm the disk cache, then a fresh memory cache and a tap on the leaf
//       nearest 15 materials, timed from the tap to the first frame in which every tile shows
//       its picture, against a plain loop that reads and decodes the same cache files.
// Starts its own Xvfb when DISPLAY is unset. The log (downloader progress) goes to stderr:
// add 2>/dev/null to see the figures alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "PeakResident.h"
#include "catalog_demo/Testing.h"
#include "download/DownLoadManager.h"
#include "download/DownloadRegistration.h"
#include "gfx/Renderer2D.h"
#include "gfx/SceneRenderer.h"
#include "gfx/Window.h"
#include "host/Graphics.h"
#include "host/Harness.h"
#include "host/Layout.h"
#include "platform/HttpClient.h"
#include "platform/ImageDecoder.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "service/JsonData.h"
#include "service/NetWork.h"
#include "shell/ShellRegistration.h"
#include "support/ServicesScene.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr int kPatterns = 1, kSamples = 12, kApplicationFields = 28;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

using bench::PeakResidentKiB;

std::string ServicesJson() {
    return test_support::ServicesSceneJson(false);
}

// The phone's result grid: three columns of 400 x 600 tiles in a scroll view that fills
// the 1440 x 2560 reference screen below a title bar; about four rows are in view.
std::string GridJson() {
    return R"({"name": "Results", "rect": {"stretch": true},
      "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                      "referenceResolution": [1440, 2560]}],
      "children": [{"name": "Scroll", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, -160],
                                               "pivot": [0.5, 0], "anchoredPosition": [0, 0]},
        "components": [{"type": "Image", "color": "#F5F5F7"}, {"type": "Mask"}],
        "children": [{"name": "Grid",
          "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
          "components": [{"type": "GridLayoutGroup", "cellSize": [400, 600], "spacing": [40, 40],
                          "padding": [40, 40, 40, 40], "constraint": "FixedColumnCount",
                          "constraintCount": 3}]}]}]})";
}

struct Leaf {
    int one = 0, two = 0, three = 0;
    std::vector<std::string> pictures;  // list-picture addresses
};

class Walk {
  public:
    // With `demoBinary`, catalog-demo runs as a process of its own (so that the peak memory
    // is the client's alone); otherwise inside this one.
    bool Start(const std::string& demoBinary) {
        RegisterServiceComponents();
        shell::RegisterShellComponents();
        download::RegisterDownloadComponents();
        DownLoadManager::cacheFolder = cache_.path();
        std::string base;
        if (demoBinary.empty()) {
            demo_ = catalog_demo::StartTestServer();
            base = demo_->BaseUrl();
        } else {
            base = StartDemoProcess(demoBinary);
            if (base.empty()) return false;
        }
        if (!NetWork::SetDefaultBaseAddress(base)) return false;
        if (!std::getenv("DISPLAY") && !test_support::Xvfb::Shared().ok()) return false;
        gfx::WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.vsync = false;
        window_ = gfx::Window::Open(options);
        if (!window_) return false;
        renderer_ = gfx::Renderer2D::Create();
        walker_ = std::make_unique<gfx::SceneRenderer>(*renderer_);
        harness_ = std::make_unique<host::Harness>(host::Vec2{kWidth, kHeight});
        std::string error;
        host::ViewObject* services = harness_->LoadJson(ServicesJson(), nullptr, &error);
        host::ViewObject* results = harness_->LoadJson(GridJson(), nullptr, &error);
        grid_ = results ? results->Find("Scroll/Grid") : nullptr;
        if (!services || !grid_) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        net_ = services->GetComponent<NetWork>();
        harness_->RunFrames(1);
        if (!Pump([this] { return net_->token && !net_->token->empty(); })) return false;
        bool signedIn = false, answered = false;
        net_->Create(net_->PostLogin(
            [&](bool ok) {
                signedIn = ok;
                answered = true;
            },
            catalog_demo::Server::DemoLogin(), catalog_demo::Server::DemoPassword({})));
        return Pump([&] { return answered; }) && signedIn;
    }

    // Every leaf below the root, depth first, with its materials' list pictures.
    void CollectLeaves(int root, std::vector<Leaf>& leaves) {
        std::vector<int> path{root};
        Descend(path, leaves);
    }

    // Places a tile for each of the leaf's pictures (shown with its picture when it arrives,
    // as the result grid does) and scrolls the grid a screen at a time until every tile has
    // been drawn with its picture; then destroys the tiles, as the menu does when it refills.
    // False when a picture never arrived. `seconds`: until the first screen was complete.
    bool Show(const std::vector<std::string>& pictures, double* seconds = nullptr,
              double* drawing = nullptr) {
        const auto start = Clock::now();
        drawSeconds_ = 0;
        std::vector<host::RawImage*> tiles;
        for (const std::string& url : pictures) {
            host::ViewObject* tile = harness_->scene().CreateObject("Tile", grid_);
            tile->SetIsRect(true);
            auto* image = tile->AddComponent<host::RawImage>();
            tiles.push_back(image);
            const host::Ref<host::RawImage> ref(image);
            DownLoadManager::Download(
                url, DownLoadManager::Callback([this, ref](DownLoadManager::DownCache& c) {
                    if (c.tx)
                        pixelBytes_[c.url] = static_cast<std::uint64_t>(c.tx->width()) *
                                             static_cast<std::uint64_t>(c.tx->height()) * 4;
                    if (host::RawImage* shown = ref.Get()) shown->texture = c.tx;
                }));
        }
        auto* layout = grid_->GetComponent<host::GridLayoutGroup>();
        harness_->RunFrames(1);
        grid_->SetSizeDelta({0, layout->PreferredHeight()});
        const float view = grid_->parent()->rect().height;
        for (float y = 0;; y += view) {
            grid_->SetAnchoredPosition({0, y});
            harness_->RunFrames(1);
            // Until every tile in view shows its picture in a frame drawn.
            const bool shown = Pump([&] {
                Draw();
                return std::all_of(tiles.begin(), tiles.end(), [&](const host::RawImage* t) {
                    return t->texture != nullptr || !InView(t->viewObject());
                });
            });
            if (!shown) return false;
            Draw();
            ++screens_;
            if (seconds && y == 0) *seconds = Seconds(start);
            if (drawing && y == 0) *drawing = drawSeconds_;
            if (y + view >= grid_->rect().height) break;
        }
        for (host::RawImage* t : tiles) harness_->scene().DestroyImmediate(t->viewObject());
        grid_->SetAnchoredPosition({0, 0});
        Draw();
        return true;
    }

    // Distinct pictures delivered and their decoded bytes.
    std::size_t distinctPictures() const { return pixelBytes_.size(); }
    std::uint64_t pixelBytes() const {
        std::uint64_t sum = 0;
        for (const auto& [url, bytes] : pixelBytes_) sum += bytes;
        return sum;
    }
    int screens() const { return screens_; }
    std::vector<std::uint8_t> CacheFileOf(const std::string& url) const {
        std::ifstream in(cache_.path() / DownLoadManager::CacheFileName(url), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A fresh memory cache (and tables) over the same disk cache, as a new run would find it.
    void ForgetMemoryCache(std::size_t bound) {
        DownLoadManager::ResetForTests();
        DownLoadManager::cacheFolder = cache_.path();
        DownLoadManager::memoryCacheBytes = bound;
    }

    ~Walk() {
        if (demoPid_ > 0) {
            ::kill(demoPid_, SIGTERM);
            ::waitpid(demoPid_, nullptr, 0);
        }
    }

  private:
    // Starts `binary` on a free loopback port over a fresh copy of the test database; its
    // base address once it prints it, or empty.
    std::string StartDemoProcess(const std::string& binary) {
        std::string error;
        const std::string data = (demoData_.path() / "data").string();
        if (!catalog_demo::PrepareTestDataDir(data, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return {};
        }
        int out[2];
        if (::pipe(out) != 0) return {};
        const std::string files = catalog_demo::TestFilesDir();
        demoPid_ = ::fork();
        if (demoPid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execl(binary.c_str(), binary.c_str(), "--port", "0", "--data", data.c_str(),
                    "--files", files.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* lines = ::fdopen(out[0], "r");
        char line[512];
        const std::string prefix = "catalog-demo listening on ";
        while (lines && std::fgets(line, sizeof line, lines)) {
            std::string text(line);
            if (text.rfind(prefix, 0) == 0) {
                text = text.substr(prefix.size());
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
                return text;
            }
        }
        return {};
    }

    bool Pump(const std::function<bool()>& condition, double wallSeconds = 60) {
        return harness_->RunUntilReal(condition, wallSeconds,
                                      [] { platform::HttpClient::Main().Wait(1); });
    }
    bool InView(const host::ViewObject* tile) const {
        const host::Rect r = tile->WorldRect();
        const host::Rect v = grid_->parent()->WorldRect();
        return r.x < v.x + v.width && v.x < r.x + r.width && r.y < v.y + v.height &&
               v.y < r.y + r.height;
    }
    void Draw() {
        gfx::SceneFrame f;
        f.framebufferWidth = window_->drawableWidth();
        f.framebufferHeight = window_->drawableHeight();
        f.logicalWidth = kWidth;
        f.logicalHeight = kHeight;
        const auto start = Clock::now();
        if (walker_->NeedsRender(harness_->scene(), f)) {
            walker_->Render(harness_->scene(), f);
            window_->Present();
        }
        drawSeconds_ += Seconds(start);
    }
    std::vector<JsonData::data> Children(int id) {
        std::shared_ptr<JsonData::Stuffs> got;
        bool done = false;
        net_->Create(net_->GetStuffsChild(
            [&](auto answer, const NetWork::Item&) {
                got = answer;
                done = true;
            },
            id, {}, JsonData::Filtercategory));
        Pump([&] { return done; });
        return got && got->data ? *got->data : std::vector<JsonData::data>{};
    }
    void Descend(std::vector<int>& path, std::vector<Leaf>& leaves) {
        const std::vector<JsonData::data> children = Children(path.back());
        if (children.empty()) {
            if (path.size() < 2) return;
            Leaf leaf;
            leaf.one = path[0];
            leaf.two = path[1];
            leaf.three = path.size() > 2 ? path[2] : 0;
            bool done = false;
            net_->Create(net_->PostMaterialModel(
                [&](NetWork::Answer<JsonData::ThreeData> answer) {
                    if (answer && answer->data)
                        for (const auto& m : *answer->data)
                            if (m.ImgUrl && !m.ImgUrl->empty())
                                leaf.pictures.push_back(JsonData::IP + *m.ImgUrl);
                    done = true;
                },
                leaf.one, leaf.two, leaf.three, 0, "", 0));
            Pump([&] { return done; });
            leaves.push_back(std::move(leaf));
            return;
        }
        for (const JsonData::data& child : children) {
            if (path.size() == 1 && path[0] == kSamples && child.CategoryId == kApplicationFields)
                continue;
            path.push_back(child.CategoryId);
            Descend(path, leaves);
            path.pop_back();
        }
    }

    test_support::TempFolder cache_;
    test_support::TempFolder demoData_;
    std::unique_ptr<catalog_demo::Server> demo_;
    pid_t demoPid_ = -1;
    std::unique_ptr<gfx::Window> window_;
    std::unique_ptr<gfx::Renderer2D> renderer_;
    std::unique_ptr<gfx::SceneRenderer> walker_;
    std::unique_ptr<host::Harness> harness_;
    host::ViewObject* grid_ = nullptr;
    NetWork* net_ = nullptr;
    int screens_ = 0;
    double drawSeconds_ = 0;  // in Draw since Show began
    std::map<std::string, std::uint64_t> pixelBytes_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "walk";
    const std::size_t bound = argc > 2 && std::atol(argv[2]) > 0
                                  ? std::size_t(std::atol(argv[2])) << 20
                                  : DownLoadManager::kDefaultMemoryCacheBytes;
    const std::string demoBinary = argc > 3 ? argv[3] : "";
    Walk walk;
    if (!walk.Start(demoBinary)) {
        std::fprintf(stderr, "catalog-demo, the display or the sign-in failed\n");
        return 1;
    }
    DownLoadManager::memoryCacheBytes = bound;
    std::vector<Leaf> leaves;
    walk.CollectLeaves(kPatterns, leaves);
    walk.CollectLeaves(kSamples, leaves);
    std::size_t pictures = 0;
    const long before = PeakResidentKiB();
    const auto start = Clock::now();
    for (const Leaf& leaf : leaves) {
        if (!walk.Show(leaf.pictures)) {
            std::fprintf(stderr, "a picture of leaf %d/%d/%d never arrived\n", leaf.one, leaf.two,
                         leaf.three);
            return 1;
        }
        pictures += leaf.pictures.size();
    }
    std::printf(
        "walk: %zu leaves, %zu pictures (%zu distinct, %.1f MiB of pixels), %d screens in"
        " %.1f s; memory cache bound %zu MiB; peak resident %.1f MiB (%.1f MiB before the"
        " walk)\n",
        leaves.size(), pictures, walk.distinctPictures(),
        static_cast<double>(walk.pixelBytes()) / (1 << 20), walk.screens(), Seconds(start),
        bound >> 20, static_cast<double>(PeakResidentKiB()) / 1024,
        static_cast<double>(before) / 1024);
    if (mode != "tap") return 0;

    // The leaf nearest 15 materials, with a warm disk cache and a cold memory cache.
    const Leaf* tapped = &leaves.front();
    for (const Leaf& leaf : leaves) {
        const auto distance = [](const Leaf& l) {
            return std::abs(static_cast<long>(l.pictures.size()) - 15);
        };
        if (distance(leaf) < distance(*tapped)) tapped = &leaf;
    }
    walk.ForgetMemoryCache(bound);
    double shown = 0, drawing = 0;
    if (!walk.Show(tapped->pictures, &shown, &drawing)) return 1;
    const auto loop = Clock::now();
    for (const std::string& url : tapped->pictures) {
        if (!platform::ImageDecoder::Decode(walk.CacheFileOf(url))) return 1;
    }
    const double plain = Seconds(loop);
    std::printf(
        "tap: leaf %d/%d/%d, %zu pictures: every tile drawn with its picture after %.1f ms"
        " (%.1f ms of it drawing and presenting, uploads included); plain read + decode loop"
        " %.1f ms; ratio %.2f\n",
        tapped->one, tapped->two, tapped->three, tapped->pictures.size(), shown * 1000,
        drawing * 1000, plain * 1000, shown / std::max(1e-9, plain));
    return 0;
}
