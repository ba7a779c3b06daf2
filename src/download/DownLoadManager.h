#pragma once
// The picture downloader: every picture a screen shows is asked for here by its full address.
// Answers come from the memory cache at once, or from the disk cache (files in the data folder)
// or the network in the background, always on the main thread. Requests for one address are
// merged, at most three downloads run at a time and the rest wait in insertion order; every
// download has a watchdog. A loading indicator is shown while downloads are dispatched.
//
// Threads: the tables, the indicator and the session state are only touched on the main
// thread. A download runs as a job on the worker pool, handed over by a short-lived dispatch
// thread; the worker fetches or reads the file and decodes it, and the worker and the
// watchdog's timer thread post what must change to the main thread (platform::MainThreadQueue,
// drained at the start of every frame), which only hands the decoded pixels to the picture.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "download/CallBack.h"
#include "download/LruCache.h"
#include "host/Component.h"
#include "host/Event.h"
#include "host/Object.h"
#include "host/Picture.h"
#include "host/ViewObject.h"
#include "platform/OneShotTimer.h"
#include "platform/PixelBuffer.h"
#include "platform/ThreadGroup.h"
#include "service/JsonData.h"
#include "service/OrderedMap.h"

class DownLoadManager : public host::Component {
  public:
    using MaterialModel = JsonData::MaterialModel;
    using ColorData = JsonData::ColorData;
    using ThreeSample = JsonData::ThreeSample;
    using MaterialcategoryBookModel = JsonData::MaterialcategoryBookModel;

    // The record handed to callbacks: one per finished address, shared by every callback that
    // receives it.
    struct DownCache {
        std::vector<std::uint8_t> data;  // the file's bytes
        std::string url;
        host::PicturePtr tx;  // the decoded picture
        std::shared_ptr<MaterialModel> mt;
        std::shared_ptr<JsonData::ColorData> ColorData;
        std::shared_ptr<ThreeSample> threeSample;
        std::shared_ptr<MaterialcategoryBookModel> bookModel;
        std::int32_t step = 0;
    };
    using DownCachePtr = std::shared_ptr<DownCache>;
    using Callback = CallBack<DownCache&>;

    // The callback list of one address.
    struct TaskInfo : CallBackList<DownCache&> {
        std::string Url;
        void DownloadEnd(DownCache& cache) { CallAll(cache); }
    };

    // The attachments of a queued or running request.
    struct WaitDownData {
        std::shared_ptr<MaterialModel> mat;
        bool isShow = false;
        std::int32_t step = 0;
        // Which dispatch a running entry belongs to (0 while queued), so that a download that
        // ends late never takes the entry of a newer download of the same address.
        std::uint64_t dispatch = 0;
    };

    class MyThread;

    // Configured: the scene's loading indicator.
    host::Ref<host::ViewObject> tempLoading;

    void Awake() override;
    void OnDestroy() override;

    // Requests the picture at `url`. `callBack` runs later on the main thread, or before this
    // returns when the address is in the memory cache; never when the download fails or is
    // dropped. `threeD` is not used: the record's threeSample comes from the session.
    static void Download(const std::string& url, const Callback& callBack,
                         std::shared_ptr<MaterialModel> mt = nullptr,
                         std::shared_ptr<ColorData> colorData = nullptr,
                         const std::shared_ptr<ThreeSample>& threeD = nullptr,
                         std::shared_ptr<MaterialcategoryBookModel> bookModel = nullptr,
                         bool isShowLoing = false, std::int32_t step = 0);
    // Raised on the main thread with the address of a download that ended without a picture
    // (no answer in time, a failed request, an unreadable or undecodable file) while callbacks
    // still waited for it; those callbacks are forgotten. A screen that asked for the address
    // shows its "broken picture" mark instead of leaving a hole. Not raised for addresses that
    // TerminationDown forgot and no one asked for again.
    static host::Event<const std::string&> failed;
    // The record cached for `key`, or null. Starts nothing and does not count as a use.
    static DownCachePtr GetDownCache(const std::string& key);
    // Forgets the queue and the running table. Running downloads go on and still call back;
    // queued requests never start unless requested again.
    static void TerminationDown();

    // Dispatches `url` (or, when empty, the first queued address) or queues it.
    static void CastTask(std::string url, std::shared_ptr<MaterialModel> mat,
                         std::shared_ptr<ColorData> colorData,
                         const std::shared_ptr<ThreeSample>& threeD,
                         std::shared_ptr<MaterialcategoryBookModel> bookModel, bool isS,
                         std::int32_t step);
    // Closes a finished (or failed) address and continues the queue.
    static void DownloadEnd(const std::string& url);
    // Builds, caches and delivers the record of a finished download.
    static void HandleDownload(const std::string& url, std::vector<std::uint8_t> buffer,
                               host::PicturePtr tx, std::shared_ptr<MaterialModel> _mt,
                               std::shared_ptr<ColorData> colorData,
                               std::shared_ptr<ThreeSample> threeSample,
                               std::shared_ptr<MaterialcategoryBookModel> bookModel,
                               std::int32_t step);

    // The cache file name of an address: its last folder name followed by its file name
    // without the last four characters ("…/upload/2019/abc.jpg" gives "2019abc"). Empty, with
    // the reason in *error, when the address gives no plain file name inside the data folder,
    // or a name of the program's own files there (the remembered login, the log, the demo
    // service's folder, any name starting with "."): such an address is downloaded without
    // the disk cache.
    static std::string CacheFileName(std::string_view url, std::string* error = nullptr);

    // Static state (lives for the run).
    static host::Ref<host::ViewObject> Loading;
    // The memory cache: finished downloads by address, least recently used first, bounded by
    // memoryCacheBytes of decoded pixels (see TrimMemoryCache).
    static LruCache<DownCachePtr> m_cacheDownload;
    static OrderedMap<std::string, TaskInfo> m_taskCallBack;
    static OrderedMap<std::string, std::shared_ptr<ColorData>> m_ColorDataDir;
    static OrderedMap<std::string, std::shared_ptr<MaterialcategoryBookModel>> m_BookDataDir;
    static OrderedMap<std::string, WaitDownData> m_waitDownloadTask;
    static OrderedMap<std::string, WaitDownData> m_curDownloadTask;
    static std::int32_t m_maxDownloadNum;
    // The dispatches that hold the loading indicator: every download from its dispatch until
    // it is delivered, dropped or released, also after TerminationDown. The indicator hides
    // when none is left and nothing is queued.
    static std::set<std::uint64_t> m_loadingDispatches;
    // The dispatch threads; a destroyed manager joins them.
    static platform::ThreadGroup downThread;

    // Settings: the watchdog's duration and the folder of the disk cache (empty: the data
    // folder). Tests shorten the one and point the other at a temporary folder.
    static double watchdogSeconds;
    static std::filesystem::path cacheFolder;
    // The bound of the memory cache in bytes of decoded pixels (width x height x 4 per
    // picture). A phone walking the whole catalogue would otherwise keep every picture it
    // ever showed; a dropped address is read from the disk cache again (a 512 x 512 list
    // picture decodes in about 2 ms on a worker). 64 MiB holds 64 list pictures of 512 x 512
    // or 16 of 1024 x 1024: the screens just seen, several times what one screen shows.
    // Walking every leaf of the samples and patterns peaks at about 290 MiB with it (about
    // 710 MiB at 256 MiB; bench/browse). Tests lower it.
    static constexpr std::size_t kDefaultMemoryCacheBytes = std::size_t{64} << 20;
    static std::size_t memoryCacheBytes;
    // The longest side a delivered picture keeps: a larger one is reduced on the worker when
    // it is decoded (ImageDecoder's maxSide). 2560 is the long side of the phone layout's
    // reference screen and more than a desktop window shows of a detail picture; without a
    // bound a 8192 x 8192 picture holds 256 MiB of pixels and its first draw stalls the main
    // thread for more than a second while the renderer uploads it. 0: no bound.
    static constexpr int kDefaultMaxPictureSide = 2560;
    static int maxPictureSide;
    // The bytes a record counts for in the memory cache: its picture's pixels.
    static std::size_t PictureBytes(const DownCache& record);

    // Test hook: forgets every table (the memory cache included), as a fresh run would.
    static void ResetForTests();

  private:
    friend class MyThread;
    static void ShowLoading();
    // Hides the indicator unless a download is still running or queued.
    static void HideLoadingWhenIdle();
    // Ends one dispatch's hold on the indicator.
    static void EndLoading(const std::shared_ptr<MyThread>& job);
    // A download that will not deliver: drop it (watchdog, connect failure) or release it
    // (unreadable file, decoding failure), then continue the queue.
    static void Drop(const std::shared_ptr<MyThread>& job);
    static void Release(const std::shared_ptr<MyThread>& job);
    static void Deliver(const std::shared_ptr<MyThread>& job);
    // Returns whether callbacks were still waiting for the address (they are gone now).
    static bool EndDispatch(const std::string& url, std::uint64_t dispatch);
    // After a failed dispatch: tells the screens that waited (see `failed`).
    static void ReportFailure(const std::string& url, bool waited);
    static void ContinueQueue();
    // Drops the least recently used records beyond memoryCacheBytes, but never one whose
    // address is running, queued or has callbacks waiting.
    static void TrimMemoryCache();
};

// The state of one running download (one object per dispatch).
class DownLoadManager::MyThread : public std::enable_shared_from_this<DownLoadManager::MyThread> {
  public:
    MyThread(std::string url, std::shared_ptr<MaterialModel> mt,
             std::shared_ptr<JsonData::ColorData> colorData,
             std::shared_ptr<ThreeSample> threeSample,
             std::shared_ptr<MaterialcategoryBookModel> bookModel, WaitDownData step,
             std::filesystem::path folder);

    // Starts the watchdog (done right after creation, when the object is shared).
    void StartWatchdog(double seconds);
    // The job submitted to the worker pool.
    void DownLoadImage();
    // Reads the cache file (or takes the body held in memory), decodes it and posts the
    // picture to the main thread.
    void loadTexture();
    // True when the file cannot be opened for reading or another holder locks it.
    static bool IsFileInUse(const std::filesystem::path& fileName);
    // The watchdog's handler (timer thread).
    void RemoveTask();

    const std::string _url;
    const std::shared_ptr<MaterialModel> _mt;
    const std::shared_ptr<JsonData::ColorData> _ColorData;
    const std::shared_ptr<ThreeSample> _ThreeSample;
    const std::shared_ptr<MaterialcategoryBookModel> _bookModel;
    std::vector<std::uint8_t> buffer;
    host::PicturePtr texture;      // made on the main thread, filled there from `pixels`
    platform::PixelBuffer pixels;  // decoded by the worker
    const WaitDownData _step;
    std::filesystem::path _filePath;  // empty: this address has no cache file
    platform::TimerId t = platform::kNoTimer;
    // The download has not yet reached its file-read step; whoever clears it first (the
    // watchdog, a failure, or the file read) decides the download's fate.
    std::atomic<bool> isRemove{true};

  private:
    friend class DownLoadManager;
    enum class Fetched { Stored, Dropped, Failed };
    Fetched FetchToFile();
    Fetched FetchToMemory();
    void PostDrop();
    void PostRelease();
    // Releases a download that never reached a worker, unless its watchdog dropped it first.
    void ReleaseUndispatched();

    const std::filesystem::path folder_;
    double fetchTimeout_ = 0;  // set before the job is handed to the worker
    int maxSide_ = 0;          // maxPictureSide at the dispatch
};
