#include "download/DownLoadManager.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/DataFolder.h"
#include "platform/HttpClient.h"
#include "platform/ImageDecoder.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "platform/WorkerPool.h"

namespace fs = std::filesystem;
using platform::Log;

host::Ref<host::ViewObject> DownLoadManager::Loading;
LruCache<DownLoadManager::DownCachePtr> DownLoadManager::m_cacheDownload;
OrderedMap<std::string, DownLoadManager::TaskInfo> DownLoadManager::m_taskCallBack;
OrderedMap<std::string, std::shared_ptr<JsonData::ColorData>> DownLoadManager::m_ColorDataDir;
OrderedMap<std::string, std::shared_ptr<JsonData::MaterialcategoryBookModel>>
    DownLoadManager::m_BookDataDir;
OrderedMap<std::string, DownLoadManager::WaitDownData> DownLoadManager::m_waitDownloadTask;
OrderedMap<std::string, DownLoadManager::WaitDownData> DownLoadManager::m_curDownloadTask;
std::int32_t DownLoadManager::m_maxDownloadNum = 3;
std::set<std::uint64_t> DownLoadManager::m_loadingDispatches;
host::Event<const std::string&> DownLoadManager::failed;
platform::ThreadGroup DownLoadManager::downThread;
double DownLoadManager::watchdogSeconds = 20.0;
fs::path DownLoadManager::cacheFolder;
std::size_t DownLoadManager::memoryCacheBytes = DownLoadManager::kDefaultMemoryCacheBytes;
int DownLoadManager::maxPictureSide = DownLoadManager::kDefaultMaxPictureSide;

namespace {

constexpr std::size_t kChunk = 1024;
// The watchdog's initial duration, for ResetForTests.
constexpr double kWatchdogSeconds = 20.0;

std::uint64_t NextDispatch() {
    static std::uint64_t next = 0;  // main thread only
    return ++next;
}

// The temporary file a download writes before it becomes the cache file `name`: hidden, and
// so never the cache file of any address (those never start with ".").
std::string TempName(const std::string& name) {
    static std::atomic<std::uint64_t> counter{0};
    return "." + name + ".part-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Whether `name` is one of the program's own files in the data folder, which a picture must
// never read, replace or delete: the remembered login (its encrypted record and key, and the
// old .NET file), the log and its rotated copies, the demo service's folder, and every hidden
// name (the downloads' temporary files, lock files). Compared ignoring case, for data folders
// on file systems that do.
bool IsProgramFile(std::string_view name) {
    if (name.starts_with('.')) return true;
    for (const std::string_view own :
         {"playerInfo.key", "playerInfo.secret", "playerInfo.dat", "catalog-demo", "vintorelk.log"})
        if (EqualsIgnoringCase(name, own)) return true;
    constexpr std::string_view kRotatedLog = "vintorelk.log.";
    return name.size() > kRotatedLog.size() &&
           EqualsIgnoringCase(name.substr(0, kRotatedLog.size()), kRotatedLog);
}

// Drops the last `count` characters (UTF-8 code points) of `text`; false if it has fewer.
bool DropLastCharacters(std::string& text, int count) {
    std::size_t end = text.size();
    for (int i = 0; i < count; ++i) {
        if (end == 0) return false;
        --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    }
    text.resize(end);
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t written = ::write(fd, data, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads a whole file; false when it cannot be read or is larger than any picture may be.
bool ReadWholeFile(const fs::path& path, std::vector<std::uint8_t>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::uint64_t>(info.st_size) <= platform::ImageDecoder::kMaxFileBytes;
    if (ok) {
        out.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        out.resize(done);
    }
    ::close(fd);
    return ok;
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

// ---- component

void DownLoadManager::Awake() {
    Loading = tempLoading;
}

void DownLoadManager::OnDestroy() {
    downThread.JoinAll();
}

void DownLoadManager::ShowLoading() {
    if (host::ViewObject* loading = Loading.Get(); loading && !loading->activeSelf())
        loading->SetActive(true);
}

void DownLoadManager::HideLoadingWhenIdle() {
    if (!m_loadingDispatches.empty() || !m_waitDownloadTask.empty()) return;
    if (host::ViewObject* loading = Loading.Get()) loading->SetActive(false);
}

void DownLoadManager::EndLoading(const std::shared_ptr<MyThread>& job) {
    m_loadingDispatches.erase(job->_step.dispatch);
}

// ---- requests

void DownLoadManager::Download(const std::string& url, const Callback& callBack,
                               std::shared_ptr<MaterialModel> mt,
                               std::shared_ptr<ColorData> colorData,
                               const std::shared_ptr<ThreeSample>& threeD,
                               std::shared_ptr<MaterialcategoryBookModel> bookModel,
                               bool isShowLoing, std::int32_t step) {
    if (!callBack) return;
    if (const DownCachePtr* cached = m_cacheDownload.Use(url)) {
        const DownCachePtr record = *cached;  // the callback may trim the cache
        record->step = step;
        callBack(*record);
        return;
    }
    TaskInfo& info = m_taskCallBack[url];
    info.Url = url;
    info.AddCallBack(callBack);
    if (!m_waitDownloadTask.contains(url) && !m_curDownloadTask.contains(url))
        CastTask(url, std::move(mt), std::move(colorData), threeD, std::move(bookModel),
                 isShowLoing, step);
}

DownLoadManager::DownCachePtr DownLoadManager::GetDownCache(const std::string& key) {
    const auto found = m_cacheDownload.find(key);
    return found == m_cacheDownload.end() ? nullptr : found->second;
}

void DownLoadManager::TerminationDown() {
    m_waitDownloadTask.clear();
    m_curDownloadTask.clear();
}

void DownLoadManager::CastTask(std::string url, std::shared_ptr<MaterialModel> mat,
                               std::shared_ptr<ColorData> colorData,
                               const std::shared_ptr<ThreeSample>& threeD,
                               std::shared_ptr<MaterialcategoryBookModel> bookModel, bool isS,
                               std::int32_t step) {
    (void)threeD;  // the record's 3D template comes from the session
    ShowLoading();
    const auto running = [] { return static_cast<std::int32_t>(m_curDownloadTask.size()); };
    if (url.empty()) {
        if (m_waitDownloadTask.empty()) return;
        // With no free slot the first queued address keeps its place at the front.
        if (running() >= m_maxDownloadNum) return;
        auto first = m_waitDownloadTask.begin();
        url = first->first;
        step = first->second.step;
        isS = first->second.isShow;
        mat = first->second.mat;
        m_waitDownloadTask.erase(url);
        if (isS) ShowLoading();
    } else {
        ShowLoading();
    }

    if (running() < m_maxDownloadNum) {
        std::shared_ptr<ThreeSample> threeSample;
        if (auto found = JsonData::cacheProofingData.find(url);
            found != JsonData::cacheProofingData.end())
            threeSample = found->second;
        if (auto found = m_ColorDataDir.find(url); found != m_ColorDataDir.end())
            colorData = found->second;
        else if (auto book = m_BookDataDir.find(url); book != m_BookDataDir.end())
            bookModel = book->second;

        const WaitDownData entry{mat, isS, step, NextDispatch()};
        const fs::path folder = cacheFolder.empty() ? platform::DataFolder::Path() : cacheFolder;
        auto job =
            std::make_shared<MyThread>(url, mat, colorData, threeSample, bookModel, entry, folder);
        job->maxSide_ = maxPictureSide;
        job->StartWatchdog(watchdogSeconds);
        m_curDownloadTask[url] = entry;
        m_loadingDispatches.insert(entry.dispatch);
        const bool started = downThread.Start([job] {
            if (!platform::WorkerPool::Default().Submit([job] { job->DownLoadImage(); }))
                job->ReleaseUndispatched();
        });
        if (!started) job->ReleaseUndispatched();
    } else {
        m_waitDownloadTask.emplace(url, WaitDownData{mat, isS, step, 0});
        if (colorData && !m_ColorDataDir.contains(url)) m_ColorDataDir.emplace(url, colorData);
        if (bookModel && !m_BookDataDir.contains(url)) m_BookDataDir.emplace(url, bookModel);
    }
}

void DownLoadManager::HandleDownload(const std::string& url, std::vector<std::uint8_t> buffer,
                                     host::PicturePtr tx, std::shared_ptr<MaterialModel> _mt,
                                     std::shared_ptr<ColorData> colorData,
                                     std::shared_ptr<ThreeSample> threeSample,
                                     std::shared_ptr<MaterialcategoryBookModel> bookModel,
                                     std::int32_t step) {
    auto record = std::make_shared<DownCache>();
    record->data = std::move(buffer);
    record->url = url;
    record->tx = std::move(tx);
    record->mt = std::move(_mt);
    record->ColorData = std::move(colorData);
    record->threeSample = std::move(threeSample);
    record->bookModel = std::move(bookModel);
    record->step = step;
    // A picture larger than the whole bound is delivered but not kept (keeping it would only
    // push out everything else).
    if (const std::size_t bytes = PictureBytes(*record);
        record->data.size() > 1 && bytes <= memoryCacheBytes)
        m_cacheDownload.Insert(url, record, bytes);
    if (auto found = m_taskCallBack.find(url); found != m_taskCallBack.end()) {
        TaskInfo info = std::move(found->second);
        m_taskCallBack.erase(url);
        info.DownloadEnd(*record);
    }
}

void DownLoadManager::DownloadEnd(const std::string& url) {
    m_taskCallBack.erase(url);
    m_curDownloadTask.erase(url);
    ContinueQueue();
}

void DownLoadManager::ContinueQueue() {
    if (!m_waitDownloadTask.empty() || !m_curDownloadTask.empty()) {
        CastTask({}, nullptr, nullptr, nullptr, nullptr, false, 0);
        return;
    }
    Log::Info("全部下载完毕！");
    HideLoadingWhenIdle();
}

// Forgets what one dispatch holds: its running entry, and the address's callback list unless
// a newer dispatch of the same address (started after TerminationDown) owns them now.
bool DownLoadManager::EndDispatch(const std::string& url, std::uint64_t dispatch) {
    const auto running = m_curDownloadTask.find(url);
    if (running != m_curDownloadTask.end() && running->second.dispatch != dispatch) return false;
    const bool waited = m_taskCallBack.erase(url) > 0;
    m_curDownloadTask.erase(url);
    return waited;
}

void DownLoadManager::ReportFailure(const std::string& url, bool waited) {
    // A copy: a handler may ask for the address again, which may end in another failure.
    if (waited) failed(std::string(url));
}

void DownLoadManager::Drop(const std::shared_ptr<MyThread>& job) {
    Log::Info("remove" + job->_url);
    const bool waited = EndDispatch(job->_url, job->_step.dispatch);
    EndLoading(job);
    // A dropped download frees its slot for the next queued address.
    if (!m_waitDownloadTask.empty()) CastTask({}, nullptr, nullptr, nullptr, nullptr, false, 0);
    HideLoadingWhenIdle();
    ReportFailure(job->_url, waited);
}

void DownLoadManager::Release(const std::shared_ptr<MyThread>& job) {
    const bool waited = EndDispatch(job->_url, job->_step.dispatch);
    EndLoading(job);
    ContinueQueue();
    ReportFailure(job->_url, waited);
}

void DownLoadManager::Deliver(const std::shared_ptr<MyThread>& job) {
    EndLoading(job);
    platform::PixelBuffer& pixels = job->pixels;
    job->texture->Replace(pixels.width, pixels.height, std::move(pixels.rgba));
    // The record takes the picture: the job lives on in its watchdog until that fires, and
    // must not keep a picture the memory cache has dropped.
    HandleDownload(job->_url, std::move(job->buffer), std::move(job->texture), job->_mt,
                   job->_ColorData, job->_ThreeSample, job->_bookModel, job->_step.step);
    const auto running = m_curDownloadTask.find(job->_url);
    if (running == m_curDownloadTask.end() || running->second.dispatch == job->_step.dispatch) {
        DownloadEnd(job->_url);
    } else {
        // A newer dispatch of this address runs on; only continue the queue.
        ContinueQueue();
    }
    // Only now, when the address's own running entry and callbacks are gone.
    TrimMemoryCache();
}

std::size_t DownLoadManager::PictureBytes(const DownCache& record) {
    if (!record.tx) return 0;
    return static_cast<std::size_t>(record.tx->width()) *
           static_cast<std::size_t>(record.tx->height()) * 4;
}

void DownLoadManager::TrimMemoryCache() {
    const std::size_t dropped = m_cacheDownload.Trim(memoryCacheBytes, [](const std::string& url) {
        return m_curDownloadTask.contains(url) || m_waitDownloadTask.contains(url) ||
               m_taskCallBack.contains(url);
    });
    if (dropped > 0) ReleaseFreedMemory();
}

void DownLoadManager::ResetForTests() {
    downThread.JoinAll();
    failed.RemoveAll();
    Loading = nullptr;
    m_cacheDownload.clear();
    m_taskCallBack.clear();
    m_ColorDataDir.clear();
    m_BookDataDir.clear();
    m_waitDownloadTask.clear();
    m_curDownloadTask.clear();
    m_loadingDispatches.clear();
    m_maxDownloadNum = 3;
    watchdogSeconds = kWatchdogSeconds;
    cacheFolder.clear();
    memoryCacheBytes = kDefaultMemoryCacheBytes;
    maxPictureSide = kDefaultMaxPictureSide;
}

// ---- cache file name

std::string DownLoadManager::CacheFileName(std::string_view url, std::string* error) {
    const auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::string();
    };
    const std::size_t last = url.rfind('/');
    if (last == std::string_view::npos || last == 0) return fail("the address has no folder");
    const std::size_t before = url.rfind('/', last - 1);
    const std::size_t folderStart = before == std::string_view::npos ? 0 : before + 1;
    std::string name(url.substr(folderStart, last - folderStart));
    name += url.substr(last + 1);
    if (!DropLastCharacters(name, 4)) return fail("the address's file name is too short");
    if (std::string why = platform::DataFolder::CheckName(name); !why.empty()) return fail(why);
    if (IsProgramFile(name)) return fail("\"" + name + "\" is a file of the program's own");
    return name;
}

// ---- one download

DownLoadManager::MyThread::MyThread(std::string url, std::shared_ptr<MaterialModel> mt,
                                    std::shared_ptr<JsonData::ColorData> colorData,
                                    std::shared_ptr<ThreeSample> threeSample,
                                    std::shared_ptr<MaterialcategoryBookModel> bookModel,
                                    WaitDownData step, fs::path folder)
    : _url(std::move(url)),
      _mt(std::move(mt)),
      _ColorData(std::move(colorData)),
      _ThreeSample(std::move(threeSample)),
      _bookModel(std::move(bookModel)),
      texture(
          std::make_shared<host::Picture>(10, 10, std::vector<std::uint8_t>(10 * 10 * 4, 0), _url)),
      _step(std::move(step)),
      folder_(std::move(folder)) {
    std::string why;
    const std::string name = CacheFileName(_url, &why);
    if (name.empty()) {
        Log::Warning("no cache file for " + _url + " (" + why + "): downloaded without the cache");
    } else {
        _filePath = folder_ / name;
    }
}

void DownLoadManager::MyThread::StartWatchdog(double seconds) {
    // The watchdog is the limit; a transfer it has dropped is of no use, so curl may give up
    // on a silent peer a little later instead of holding a worker for ever.
    fetchTimeout_ = seconds * platform::TimerService::Default().TimeScale() + 1.0;
    t = platform::TimerService::Default().Schedule(
        seconds, [self = shared_from_this()] { self->RemoveTask(); });
}

void DownLoadManager::MyThread::RemoveTask() {
    if (isRemove.exchange(false)) {
        platform::MainThreadQueue::Main().Post(
            [self = shared_from_this()] { DownLoadManager::Drop(self); });
    } else {
        platform::MainThreadQueue::Main().Post([] { DownLoadManager::HideLoadingWhenIdle(); });
    }
}

void DownLoadManager::MyThread::PostDrop() {
    if (isRemove.exchange(false))
        platform::MainThreadQueue::Main().Post(
            [self = shared_from_this()] { DownLoadManager::Drop(self); });
}

void DownLoadManager::MyThread::PostRelease() {
    platform::MainThreadQueue::Main().Post(
        [self = shared_from_this()] { DownLoadManager::Release(self); });
}

void DownLoadManager::MyThread::ReleaseUndispatched() {
    if (isRemove.exchange(false)) PostRelease();
}

bool DownLoadManager::MyThread::IsFileInUse(const fs::path& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);  // also releases the shared lock
    return locked;
}

void DownLoadManager::MyThread::DownLoadImage() {
    std::error_code ec;
    const Fetched fetched = _filePath.empty()           ? FetchToMemory()
                            : fs::exists(_filePath, ec) ? Fetched::Stored
                                                        : FetchToFile();
    if (fetched == Fetched::Stored) loadTexture();
}

namespace {

// The request of one picture; the transfer stops soon after its watchdog has dropped it.
platform::HttpRequest PictureRequest(const std::string& url, double timeoutSeconds) {
    platform::HttpRequest request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    request.maxResponseBytes = platform::ImageDecoder::kMaxFileBytes;
    return request;
}

}  // namespace

DownLoadManager::MyThread::Fetched DownLoadManager::MyThread::FetchToFile() {
    // The body goes to a temporary file that becomes the cache file only once complete, so a
    // cut-off transfer never leaves a file that later reads as a cached picture.
    const fs::path temp = _filePath.parent_path() / TempName(_filePath.filename().string());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Warning("cannot write " + temp.string() + ": " + std::strerror(errno));
        Log::Info("请求超时！！！");
        PostDrop();
        return Fetched::Failed;
    }
    bool received = false;
    bool writeFailed = false;
    platform::HttpRequest request = PictureRequest(_url, fetchTimeout_);
    request.onData = [&](const char* data, std::size_t n) {
        if (!isRemove.load()) return false;  // dropped by the watchdog: stop
        received = true;
        for (std::size_t done = 0; done < n; done += kChunk) {
            if (!WriteAll(fd, data + done, std::min(kChunk, n - done))) {
                writeFailed = true;
                return false;
            }
        }
        return true;
    };
    const platform::HttpResponse response = platform::HttpFetch(request);
    const bool closed = ::close(fd) == 0;
    if (!isRemove.load()) {
        RemoveQuietly(temp);
        return Fetched::Dropped;
    }
    if (response.Ok() && closed && !writeFailed) {
        std::error_code ec;
        fs::rename(temp, _filePath, ec);
        if (!ec) return Fetched::Stored;
        Log::Warning("cannot store " + _filePath.string() + ": " + ec.message());
    }
    RemoveQuietly(temp);
    if (!response.Ok() && !response.errorText.empty())
        Log::Warning("download of " + _url + " failed: " + response.errorText);
    // A failure after the body had begun is a failed transfer; before it, a failed request.
    if (received || writeFailed || response.Ok()) Log::Info("请求超时！！！");
    PostDrop();
    return Fetched::Failed;
}

DownLoadManager::MyThread::Fetched DownLoadManager::MyThread::FetchToMemory() {
    bool received = false;
    platform::HttpRequest request = PictureRequest(_url, fetchTimeout_);
    request.onData = [&](const char* data, std::size_t n) {
        if (!isRemove.load()) return false;
        received = true;
        buffer.insert(buffer.end(), data, data + n);
        return true;
    };
    const platform::HttpResponse response = platform::HttpFetch(request);
    if (!isRemove.load()) return Fetched::Dropped;
    if (response.Ok()) return Fetched::Stored;
    Log::Warning("download of " + _url + " failed: " + response.errorText);
    if (received) Log::Info("请求超时！！！");
    PostDrop();
    return Fetched::Failed;
}

void DownLoadManager::MyThread::loadTexture() {
    // From here on the watchdog no longer drops this download; if it already has, stop.
    if (!isRemove.exchange(false)) return;
    if (!_filePath.empty()) {
        std::error_code ec;
        if (!fs::exists(_filePath, ec) || IsFileInUse(_filePath) ||
            !ReadWholeFile(_filePath, buffer)) {
            Log::Warning("cache file " + _filePath.string() + " cannot be read");
            PostRelease();
            return;
        }
    }
    platform::DecodeOptions options;
    options.maxSide = maxSide_;
    platform::DecodedImage decoded = platform::ImageDecoder::Decode(buffer, options);
    if (!decoded) {
        // Not a picture (an error page or a cut-off body that was stored): the file goes, so
        // the next request downloads the address again.
        if (!_filePath.empty()) RemoveQuietly(_filePath);
        Log::Info("图片生成发生错误");
        Log::Warning("picture " + _url + " does not decode: " + decoded.error);
        PostRelease();
        return;
    }
    pixels = std::move(*decoded.image);
    platform::MainThreadQueue::Main().Post(
        [self = shared_from_this()] { DownLoadManager::Deliver(self); });
}
