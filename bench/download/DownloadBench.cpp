// Timed runs of the picture downloader (release build), printed as plain lines for run.sh:
//
//   download_bench cached
//       200 disk-cached 512 x 512 JPEGs delivered to callbacks through DownLoadManager::Download,
//       against a plain single-threaded loop that reads and decodes the same files.
//   download_bench cold LISTFILE
//       the addresses in LISTFILE (one a line) downloaded into an empty cache; then the plain
//       read-and-decode loop over the stored files, the decoded pixel bytes, those the memory
//       cache keeps (at most its bound) and the peak resident memory of the process.
//   download_bench walk [BOUND_MIB]
//       500 distinct disk-cached 1024 x 1024 JPEGs (4 MiB of pixels each, 2000 MiB in all)
//       walked through DownLoadManager::Download with the memory cache's default bound (or
//       BOUND_MIB); the peak resident memory of the process before and after the walk.
//
// Frames run back to back (no frame pacing): the figures are the downloader's throughput.
#include <turbojpeg.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BenchPhoto.h"
#include "PeakResident.h"
#include "download/DownLoadManager.h"
#include "host/Harness.h"
#include "platform/ImageDecoder.h"
#include "platform/Log.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vintorelk-dlbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// A side x side photo-like JPEG.
void WriteJpeg(const fs::path& file, unsigned seed, int side = 512) {
    const std::vector<std::uint8_t> rgba = bench::Photo(side, seed);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, rgba.data(), side, 0, side, TJPF_RGBA, &jpeg, &size, TJSAMP_420, 85,
                    0) != 0)
        std::abort();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), long(size));
    tjFree(jpeg);
    tjDestroy(handle);
}

// The plain loop: read and decode every file, one after the other.
// With `keep`, the pictures stay in memory as the downloader's memory cache keeps them.
double PlainLoop(const std::vector<fs::path>& files, std::uint64_t* pixelBytes = nullptr,
                 bool keep = false) {
    const auto start = Clock::now();
    std::uint64_t bytes = 0;
    std::vector<platform::PixelBuffer> kept;
    for (const fs::path& file : files) {
        const auto data = ReadFile(file);
        auto decoded = platform::ImageDecoder::Decode(data);
        if (!decoded) std::abort();
        bytes += decoded.image->rgba.size();
        if (keep) kept.push_back(std::move(*decoded.image));
    }
    if (pixelBytes) *pixelBytes = bytes;
    return Seconds(start);
}

// A scene with the downloader; every address requested; frames until every callback ran.
double ThroughDownload(const std::vector<std::string>& urls, const fs::path& folder,
                       std::size_t memoryCacheBytes = DownLoadManager::kDefaultMemoryCacheBytes) {
    DownLoadManager::ResetForTests();
    DownLoadManager::cacheFolder = folder;
    DownLoadManager::memoryCacheBytes = memoryCacheBytes;
    host::Harness harness;
    host::ViewObject* managers = harness.scene().CreateObject("Managers");
    managers->AddComponent<DownLoadManager>();
    std::size_t delivered = 0;
    const DownLoadManager::Callback count([&](DownLoadManager::DownCache& c) {
        if (c.tx && c.tx->width() > 0) ++delivered;
    });
    const auto start = Clock::now();
    for (std::size_t i = 0; i < urls.size(); ++i)
        DownLoadManager::Download(urls[i], count, nullptr, nullptr, nullptr, nullptr, true,
                                  static_cast<std::int32_t>(i));
    while (delivered < urls.size()) {
        harness.RunFrames(1);
        if (Seconds(start) > 120) {
            std::fprintf(stderr, "only %zu of %zu pictures arrived\n", delivered, urls.size());
            std::exit(1);
        }
    }
    return Seconds(start);
}

using bench::PeakResidentKiB;

int Cached() {
    const fs::path folder = MakeTempFolder();
    std::vector<std::string> urls;
    std::vector<fs::path> files;
    for (int i = 0; i < 200; ++i) {
        const std::string url = "http://127.0.0.1:9/Image/bench/p" + std::to_string(i) + ".jpg";
        const fs::path file = folder / DownLoadManager::CacheFileName(url);
        WriteJpeg(file, static_cast<unsigned>(i));
        urls.push_back(url);
        files.push_back(file);
    }
    double plain = 1e9, keeping = 1e9, download = 1e9;
    for (int round = 0; round < 5; ++round) {
        plain = std::min(plain, PlainLoop(files));
        keeping = std::min(keeping, PlainLoop(files, nullptr, true));
        download = std::min(download, ThroughDownload(urls, folder));
    }
    std::printf(
        "cached_plain_seconds %.4f\ncached_plain_keeping_seconds %.4f\n"
        "cached_download_seconds %.4f\ncached_ratio %.3f\ncached_ratio_to_keeping %.3f\n",
        plain, keeping, download, download / plain, download / keeping);
    fs::remove_all(folder);
    return 0;
}

int Cold(const char* listFile) {
    std::vector<std::string> urls;
    std::ifstream list(listFile);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) urls.push_back(line);
    const fs::path folder = MakeTempFolder();
    const double download = ThroughDownload(urls, folder);
    const long peakKiB = PeakResidentKiB();
    // What the memory cache keeps of them: every picture, or its bound's worth.
    const std::size_t cachedBytes = DownLoadManager::m_cacheDownload.bytes();
    std::vector<fs::path> files;
    for (const std::string& url : urls)
        files.push_back(folder / DownLoadManager::CacheFileName(url));
    std::uint64_t pixelBytes = 0;
    double decode = 1e9;
    for (int round = 0; round < 3; ++round)
        decode = std::min(decode, PlainLoop(files, &pixelBytes));
    std::printf("cold_download_seconds %.4f\nplain_decode_seconds %.4f\n", download, decode);
    std::printf("decoded_pixel_bytes %llu\ncached_pixel_bytes %zu\npeak_resident_bytes %lld\n",
                static_cast<unsigned long long>(pixelBytes), cachedBytes,
                static_cast<long long>(peakKiB) * 1024);
    fs::remove_all(folder);
    return 0;
}

int Walk(std::size_t boundBytes) {
    constexpr int kPictures = 500;
    constexpr int kSide = 1024;
    const fs::path folder = MakeTempFolder();
    std::vector<std::string> urls;
    for (int i = 0; i < kPictures; ++i) {
        const std::string url = "http://127.0.0.1:9/Image/walk/p" + std::to_string(i) + ".jpg";
        WriteJpeg(folder / DownLoadManager::CacheFileName(url), static_cast<unsigned>(i), kSide);
        urls.push_back(url);
    }
    const long beforeKiB = PeakResidentKiB();
    const double seconds = ThroughDownload(urls, folder, boundBytes);
    const long peakKiB = PeakResidentKiB();
    std::printf("walk_pictures %d\nwalk_pixel_bytes %llu\nwalk_bound_bytes %zu\n", kPictures,
                static_cast<unsigned long long>(kPictures) * kSide * kSide * 4,
                DownLoadManager::memoryCacheBytes);
    std::printf("walk_cached_pictures %zu\nwalk_cached_bytes %zu\nwalk_seconds %.3f\n",
                DownLoadManager::m_cacheDownload.size(), DownLoadManager::m_cacheDownload.bytes(),
                seconds);
    std::printf("walk_peak_before_bytes %lld\nwalk_peak_resident_bytes %lld\n",
                static_cast<long long>(beforeKiB) * 1024, static_cast<long long>(peakKiB) * 1024);
    fs::remove_all(folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::Log::SetStderr(false);
    const std::string mode = argc > 1 ? argv[1] : "cached";
    if (mode == "cached") return Cached();
    if (mode == "cold" && argc > 2) return Cold(argv[2]);
    if (mode == "walk")
        return Walk(argc > 2 ? std::strtoull(argv[2], nullptr, 10) << 20
                             : DownLoadManager::kDefaultMemoryCacheBytes);
    std::fprintf(stderr, "usage: download_bench cached | cold LISTFILE | walk [BOUND_MIB]\n");
    return 2;
}
