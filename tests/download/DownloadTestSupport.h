#pragma once
// What the download tests share: a scene with the managers (headless host harness), a
// temporary cache folder, pictures made by real encoders, log capture, and frames run until a
// condition holds within a wall-clock bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "download/DownLoadManager.h"
#include "download/DownLoadUtil.h"
#include "download/DownloadRegistration.h"
#include "host/Harness.h"
#include "platform/ImageDecoder.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "platform/PictureEncoders.h"
#include "platform/WorkerPool.h"
#include "shell/ShellRegistration.h"
#include "shell/TaskManager.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace dltest {

using test_support::TempFolder;

using Bytes = std::vector<std::uint8_t>;

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A w x h picture of one colour, as a "png", "jpg" or (lossless) "webp" file.
inline std::string EncodePicture(const std::string& format, int w, int h, std::uint8_t r,
                                 std::uint8_t g, std::uint8_t b) {
    const encoders::Bytes rgba = encoders::Flat(w, h, r, g, b);
    const encoders::Bytes file = format == "webp"  ? encoders::WebPLossless(rgba, w, h)
                                 : format == "png" ? encoders::Png(rgba, w, h)
                                                   : encoders::Jpeg(rgba, w, h, 90);
    EXPECT_FALSE(file.empty()) << format;
    return encoders::AsString(file);
}

// A 1 x 1 GIF of one red pixel.
inline std::string RedGif() {
    static const unsigned char kGif[] = {
        'G',  'I', 'F',  '8', '9',  'a',              // signature
        1,    0,   1,    0,   0x80, 0,   0,           // 1 x 1, a global table of two colours
        0xFF, 0,   0,    0,   0,    0,                // red, black
        0x2C, 0,   0,    0,   0,    1,   0, 1, 0, 0,  // the image: at 0,0, 1 x 1
        2,    2,   0x44, 1,   0,                      // LZW: minimum code size 2, one block
        0x3B};                                        // trailer
    return std::string(reinterpret_cast<const char*>(kGif), sizeof(kGif));
}

using test_support::LogCapture;

// Transfers still running on the workers end before the process does (as the program joins
// its workers when it closes): a worker left inside the TLS library's start-up while the
// process exits crashes there. The process-wide pool is shut down once, after the last case:
// a case that shut it down would leave every later case of the same program with a pool that
// refuses every job, so that each dispatch is released without a transfer.
class WorkerPoolEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { platform::WorkerPool::Default().Shutdown(); }
};
inline ::testing::Environment* const kWorkerPoolEnvironment =
    ::testing::AddGlobalTestEnvironment(new WorkerPoolEnvironment);

// A start-up scene with the loading indicator, the task runner and both downloaders, and a
// fresh cache folder.
class DownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        shell::RegisterShellComponents();
        download::RegisterDownloadComponents();
        DownLoadManager::ResetForTests();
        DownLoadUtil::ResetForTests();
        JsonData::ResetForTests();
        platform::MainThreadQueue::Main().Clear();
        DownLoadManager::cacheFolder = cache.path();
        StartScene();
    }
    void TearDown() override {
        scene.reset();
        DownLoadManager::ResetForTests();
        // The workers stay for the next case of this program (see WorkerPoolEnvironment).
        platform::MainThreadQueue::Main().Clear();
    }

    // A new scene (and so new manager components) over the same cache folder.
    void StartScene() {
        scene.reset();
        scene = std::make_unique<host::Harness>();
        loading = scene->scene().CreateObject("Loading");
        loading->SetActive(false);
        // Configured before the components are created, as a loaded template is.
        host::ViewObject* managers = scene->scene().CreateObject("Managers");
        managers->SetActive(false);
        managers->AddComponent<TaskManager>();
        manager = managers->AddComponent<DownLoadManager>();
        manager->tempLoading = loading;
        managers->AddComponent<DownLoadUtil>();
        managers->SetActive(true);
        scene->RunFrames(1);
    }

    // Runs frames (about a millisecond apart) until `condition` holds or `seconds` of wall
    // time have passed.
    bool RunUntil(const std::function<bool()>& condition, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            scene->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames until the picture manager has nothing queued or running.
    bool Idle(double seconds = 10) {
        return RunUntil(
            [] {
                return DownLoadManager::m_curDownloadTask.empty() &&
                       DownLoadManager::m_waitDownloadTask.empty();
            },
            seconds);
    }
    // Runs frames for `seconds` of wall time.
    void RunFor(double seconds) {
        RunUntil([] { return false; }, seconds);
    }

    bool FileInCache(const std::string& name) const {
        return std::filesystem::exists(cache.path() / name);
    }
    // Every file of the cache folder (temporary ones included).
    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(cache.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder cache;
    std::unique_ptr<host::Harness> scene;
    host::ViewObject* loading = nullptr;
    DownLoadManager* manager = nullptr;
};

}  // namespace dltest
