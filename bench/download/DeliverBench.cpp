// The main thread's share of a delivered picture (release build): disk-cached pictures are
// requested through DownLoadManager::Download; the worker reads and decodes them, and the main
// thread's CPU time (its own thread clock) is summed over the frames that delivered pictures,
// less what a frame costs when nothing arrives. Against it: the same file read and decoded
// on the main thread, the cost of a picture before decoding moved to the worker. Then the
// first draw of each picture, which uploads it to the GPU in the renderer (premultiplied
// alpha and a mipmap chain filtered on the CPU, glTexImage2D), timed on a hidden window.
//
//   taskset -c 2-9 build/release/bench/download/deliver_bench
//
// Sizes: 512 x 512 and 1024 x 1024 JPEGs (list and detail pictures), 8192 x 8192 PNG. Prints
// one line a size: milliseconds per picture on the main thread through the downloader, by a
// main-thread decode, and for the upload, and the ratio decode / downloader. Starts its own
// Xvfb for the upload when DISPLAY is unset.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchPhoto.h"
#include "download/DownLoadManager.h"
#include "gfx/Renderer2D.h"
#include "gfx/Window.h"
#include "host/Harness.h"
#include "platform/ImageDecoder.h"
#include "platform/PictureEncoders.h"
#include "support/Xvfb.h"

namespace fs = std::filesystem;

namespace {

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Size {
    const char* name;
    int side;
    bool png;
    int count;
};

struct Figures {
    double downloaderMs = 0;  // main thread, per picture
    double decodeMs = 0;      // read + decode on the main thread, per picture
    double uploadMs = 0;      // first draw's upload, per picture
};

Figures Measure(const Size& size, const fs::path& folder, gfx::Renderer2D* renderer) {
    Figures f;
    std::vector<std::string> urls;
    std::vector<fs::path> files;
    for (int i = 0; i < size.count; ++i) {
        const std::string url = "http://127.0.0.1:9/Image/" + std::string(size.name) + "/p" +
                                std::to_string(i) + (size.png ? ".png" : ".jpg");
        const fs::path file = folder / DownLoadManager::CacheFileName(url);
        const encoders::Bytes rgba = bench::Photo(size.side, static_cast<unsigned>(i + 1));
        const encoders::Bytes bytes = size.png ? encoders::Png(rgba, size.side, size.side)
                                               : encoders::Jpeg(rgba, size.side, size.side, 85);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        urls.push_back(url);
        files.push_back(file);
    }

    // Through the downloader.
    DownLoadManager::ResetForTests();
    DownLoadManager::cacheFolder = folder;
    host::Harness harness;
    host::ViewObject* managers = harness.scene().CreateObject("Managers");
    managers->AddComponent<DownLoadManager>();
    std::vector<host::PicturePtr> pictures;
    const DownLoadManager::Callback keep([&](DownLoadManager::DownCache& c) {
        if (c.tx && c.tx->width() > 0) pictures.push_back(c.tx);
    });
    std::vector<double> idle;
    for (int i = 0; i < 60; ++i) {
        const double t = ThreadSeconds();
        harness.RunFrames(1);
        idle.push_back(ThreadSeconds() - t);
    }
    std::sort(idle.begin(), idle.end());
    const double idleFrame = idle[idle.size() / 2];
    const double t0 = ThreadSeconds();
    for (std::size_t i = 0; i < urls.size(); ++i)
        DownLoadManager::Download(urls[i], keep, nullptr, nullptr, nullptr, nullptr, true,
                                  static_cast<std::int32_t>(i));
    double busy = ThreadSeconds() - t0;  // the requests themselves
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (pictures.size() < urls.size() && std::chrono::steady_clock::now() < deadline) {
        const std::size_t before = pictures.size();
        const double t = ThreadSeconds();
        harness.RunFrames(1);
        const double spent = ThreadSeconds() - t;
        if (pictures.size() > before) busy += std::max(0.0, spent - idleFrame);
    }
    if (pictures.size() < urls.size()) {
        std::fprintf(stderr, "%s: only %zu of %zu pictures arrived\n", size.name, pictures.size(),
                     urls.size());
        std::exit(1);
    }
    f.downloaderMs = busy * 1000 / static_cast<double>(urls.size());

    // The first draw of each: the renderer's upload.
    if (renderer) {
        double upload = 0;
        for (const host::PicturePtr& p : pictures) {
            renderer->BeginFrame({64, 64, 64, 64, {0, 0, 0, 1}, true});
            const double t = ThreadSeconds();
            renderer->PictureTexture(p.get(), 1, {p->rgba().data(), p->width(), p->height()});
            upload += ThreadSeconds() - t;
            renderer->EndFrame();
            renderer->ReleasePicture(p.get());
        }
        f.uploadMs = upload * 1000 / static_cast<double>(pictures.size());
    }
    pictures.clear();
    DownLoadManager::ResetForTests();

    // The same files decoded on the main thread.
    const double t1 = ThreadSeconds();
    for (const fs::path& file : files) {
        auto decoded = platform::ImageDecoder::Decode(ReadFile(file));
        if (!decoded) std::abort();
    }
    f.decodeMs = (ThreadSeconds() - t1) * 1000 / static_cast<double>(files.size());
    for (const fs::path& file : files) fs::remove(file);
    return f;
}

}  // namespace

int main() {
    std::unique_ptr<gfx::Window> window;
    std::unique_ptr<gfx::Renderer2D> renderer;
    if (std::getenv("DISPLAY") || test_support::Xvfb::Shared().ok()) {
        gfx::WindowOptions options;
        options.width = 64;
        options.height = 64;
        options.hidden = true;
        options.vsync = false;
        window = gfx::Window::Open(options);
        if (window) renderer = gfx::Renderer2D::Create();
    }
    if (!renderer) std::fprintf(stderr, "no display: the upload is not measured\n");
    std::string pattern = (fs::temp_directory_path() / "vintorelk-deliver-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path folder = pattern;
    const Size sizes[] = {
        {"jpeg512", 512, false, 60}, {"jpeg1024", 1024, false, 30}, {"png8192", 8192, true, 2}};
    std::printf("%-10s %14s %14s %12s %8s\n", "picture", "main ms/pic", "decode ms/pic",
                "upload ms", "ratio");
    for (const Size& s : sizes) {
        const Figures f = Measure(s, folder, renderer.get());
        std::printf("%-10s %14.3f %14.3f %12.3f %8.1f\n", s.name, f.downloaderMs, f.decodeMs,
                    f.uploadMs, f.decodeMs / std::max(1e-6, f.downloaderMs));
        std::fflush(stdout);
    }
    fs::remove_all(folder);
    return 0;
}
