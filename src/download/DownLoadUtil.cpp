/*
 * Fetches bodies over HTTP and keeps them in memory by address. Download answers from the cache or
 * files the callback and passes a new address to CastTask, which queues it or starts RealDownload
 * as a task. That task ends in HandleDownload on success and then in DownloadEnd, which frees the
 * slot and lets CastTask pull the next queued address. Picture requests sit on top with their own
 * callback table, and ForwardTexture links the two. The static tables have no lock, so only the
 * main thread may touch them; the worker sees just the body being decoded.
 */
#include "download/DownLoadUtil.h"

#include <algorithm>
#include <utility>

#include "platform/ImageDecoder.h"
#include "platform/Log.h"
#include "platform/WorkerPool.h"
#include "service/HttpAwait.h"
#include "shell/TaskManager.h"

using platform::Log;

LruCache<DownLoadUtil::DownCachePtr> DownLoadUtil::m_cacheDownload;
OrderedMap<std::string, DownLoadUtil::TaskInfo> DownLoadUtil::m_taskCallBack;
std::deque<std::string> DownLoadUtil::m_waitDownloadTask;
std::vector<std::string> DownLoadUtil::m_curDownloadTask;
std::int32_t DownLoadUtil::m_maxDownloadNum = 1;
std::int32_t DownLoadUtil::m_DownloadTimeOut = 5;
OrderedMap<std::string, DownLoadUtil::TextureTaskInfo> DownLoadUtil::m_texCallBack;
std::size_t DownLoadUtil::memoryCacheBytes = DownLoadUtil::kDefaultMemoryCacheBytes;

void DownloadHandler::Receive(std::string body, const std::string& url) {
    (void)url;
    // The bytes are copied before the string is moved into text_; in the other order data_ would
    // be filled from a moved-from string.
    data_.assign(body.begin(), body.end());
    text_ = std::move(body);
}

namespace {

// Decodes a picture body; a failure is logged where the decoding ran.
platform::DecodedImage DecodeBody(const std::string& body, const std::string& url) {
    platform::DecodedImage decoded = platform::ImageDecoder::Decode(
        std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    if (!decoded) Log::Warning("picture " + url + " does not decode: " + decoded.error);
    return decoded;
}

// Decodes `body` on a worker of the download pool; the task resumes on the main thread.
host::Completion<platform::DecodedImage> DecodeOffThread(const std::shared_ptr<std::string>& body,
                                                         std::string url) {
    host::Completion<platform::DecodedImage> done;
    // The job holds its own share of the body, so the text outlives a request task destroyed while
    // the worker is still decoding.
    auto job = [done, body, url = std::move(url)] { done.Set(DecodeBody(*body, url)); };
    // A pool that no longer takes work (the program is ending): decode here.
    if (!platform::WorkerPool::Default().Submit(job)) job();
    return done;
}

}  // namespace

void DownloadHandlerTexture::Receive(std::string body, const std::string& url) {
    platform::DecodedImage decoded = DecodeBody(body, url);
    ReceiveDecoded(std::move(body), url, std::move(decoded));
}

void DownloadHandlerTexture::ReceiveDecoded(std::string body, const std::string& url,
                                            platform::DecodedImage decoded) {
    // A body that does not decode leaves texture_ as it was, null on a fresh handler. Bytes and
    // text are stored all the same, so callbacks still get a record, only without a picture.
    if (decoded) {
        platform::PixelBuffer& pixels = *decoded.image;
        texture_ = std::make_shared<host::Picture>(pixels.width, pixels.height,
                                                   std::move(pixels.rgba), url);
    }
    DownloadHandler::Receive(std::move(body), url);
}

void DownLoadUtil::TextureTaskInfo::DownloadEnd(const DownCache& cache) {
    const bool gif = cache.text.starts_with("GIF");
    CallAll(gif ? host::PicturePtr() : cache.tex, cache.url);
}

void DownLoadUtil::Download(const std::string& url, const Callback& callBack, HandlerPtr handle) {
    if (!callBack) return;
    if (const DownCachePtr* cached = m_cacheDownload.Use(url)) {
        const DownCachePtr record = *cached;  // the callback may trim the cache
        callBack(*record);
        return;
    }
    auto [info, created] = m_taskCallBack.emplace(url);
    // The first request for an address decides the handler; later ones join its list and their
    // `handle` is ignored.
    if (created) {
        info->second.Url = url;
        info->second.Handle = std::move(handle);
    }
    info->second.AddCallBack(callBack);
    // Whether a download exists is read from the queue and the running table, not from `created`.
    // After RemoveHandle a running address has no list, and a new request must join that download
    // instead of starting a second one.
    const bool queued = std::find(m_waitDownloadTask.begin(), m_waitDownloadTask.end(), url) !=
                        m_waitDownloadTask.end();
    const bool running = std::find(m_curDownloadTask.begin(), m_curDownloadTask.end(), url) !=
                         m_curDownloadTask.end();
    if (!queued && !running) CastTask(url);
}

void DownLoadUtil::CastTask(std::string url) {
    // The bound counts the downloads running besides the new one: with 1, two run at once.
    const bool full = static_cast<std::int32_t>(m_curDownloadTask.size()) > m_maxDownloadNum;
    if (url.empty()) {
        // With no free slot the first queued address keeps its place at the front.
        if (m_waitDownloadTask.empty() || full) return;
        url = m_waitDownloadTask.front();
        m_waitDownloadTask.pop_front();
    }
    // Only a named address gets here with no free slot, because the empty call has already
    // returned.
    if (full) {
        m_waitDownloadTask.push_back(url);
        return;
    }
    TaskManager* tasks = TaskManager::GetInstance();
    if (!tasks || !tasks->viewObject() || !tasks->viewObject()->scene()) {
        Log::Error("no TaskManager in the scene: " + url + " is not downloaded");
        m_taskCallBack.erase(url);
        return;
    }
    // Entered before the task starts: a request that fails at once ends inside Create.
    m_curDownloadTask.push_back(url);
    tasks->Create(RealDownload(url));
}

// `url` is taken by value so that the coroutine owns it; a reference to CastTask's local string
// would dangle after the first suspension.
host::Task DownLoadUtil::RealDownload(std::string url) {
    platform::HttpRequest request;
    request.url = url;
    request.timeoutSeconds = m_DownloadTimeOut;
    // The handler is shared out of the table before the first wait, since RemoveHandle may erase
    // the list while the request is in flight.
    HandlerPtr handler;
    if (auto info = m_taskCallBack.find(url); info != m_taskCallBack.end())
        handler = info->second.Handle;
    if (!handler) handler = std::make_shared<DownloadHandler>();
    platform::HttpResponse response = co_await HttpAwait(std::move(request));
    if (response.Ok() && handler->IsTexture()) {
        auto body = std::make_shared<std::string>(std::move(response.body));
        platform::DecodedImage decoded = co_await DecodeOffThread(body, url);
        // The worker is done with the body once its result is set, so the text can be moved out
        // here but not earlier. The cast relies on IsTexture being true only for
        // DownloadHandlerTexture and classes derived from it.
        static_cast<DownloadHandlerTexture&>(*handler).ReceiveDecoded(std::move(*body), url,
                                                                      std::move(decoded));
        HandleDownload(url, *handler);
    } else if (response.Ok()) {
        handler->Receive(std::move(response.body), url);
        HandleDownload(url, *handler);
    } else {
        Log::Warning("download of " + url + " failed: " + response.errorText);
    }
    DownloadEnd(url);
}

void DownLoadUtil::HandleDownload(const std::string& url, const DownloadHandler& handle) {
    host::PicturePtr picture;
    if (handle.IsTexture()) picture = static_cast<const DownloadHandlerTexture&>(handle).texture();
    auto record = std::make_shared<DownCache>();
    record->data = handle.data();
    record->text = handle.text();
    record->tex = std::move(picture);
    record->url = url;
    // A record larger than the whole bound is delivered but not kept.
    if (const std::size_t bytes = RecordBytes(*record); bytes <= memoryCacheBytes)
        m_cacheDownload.Insert(url, record, bytes);
    // The list is moved out and erased before the calls, so a callback that requests or withdraws
    // this address changes the table and not the list being walked.
    if (auto found = m_taskCallBack.find(url); found != m_taskCallBack.end()) {
        TaskInfo info = std::move(found->second);
        m_taskCallBack.erase(url);
        info.DownloadEnd(*record);
    }
    Log::Info("download end : " + url);
}

// Runs after success and failure alike; after a success HandleDownload has already taken the list.
// The running entry must go before CastTask({}): with a bound of 1 and two downloads running, 2 >
// 1 would still count as full and the queue would not move, while 1 > 1 lets the next address
// start.
void DownLoadUtil::DownloadEnd(const std::string& url) {
    Log::Info("URL错误或下载移除");
    m_taskCallBack.erase(url);
    if (auto running = std::find(m_curDownloadTask.begin(), m_curDownloadTask.end(), url);
        running != m_curDownloadTask.end())
        m_curDownloadTask.erase(running);
    CastTask({});
    // Only now, when the address's own running entry and callbacks are gone.
    TrimMemoryCache();
}

// The body counts twice because it is held twice. A 1024 x 1024 picture with a 300,000-byte body
// counts 600,000 + 4,194,304 = 4,794,304 bytes, so 55 such records fit in the default 256 MiB. The
// sides are widened before multiplying to keep the product out of int range limits.
std::size_t DownLoadUtil::RecordBytes(const DownCache& record) {
    std::size_t bytes = record.data.size() + record.text.size();
    if (record.tex)
        bytes += static_cast<std::size_t>(record.tex->width()) *
                 static_cast<std::size_t>(record.tex->height()) * 4;
    return bytes;
}

void DownLoadUtil::TrimMemoryCache() {
    // True protects a record, so the cache can stay above its bound while protected records fill
    // it.
    const std::size_t dropped = m_cacheDownload.Trim(memoryCacheBytes, [](const std::string& url) {
        return m_taskCallBack.contains(url) || m_texCallBack.contains(url) ||
               std::find(m_curDownloadTask.begin(), m_curDownloadTask.end(), url) !=
                   m_curDownloadTask.end() ||
               std::find(m_waitDownloadTask.begin(), m_waitDownloadTask.end(), url) !=
                   m_waitDownloadTask.end();
    });
    if (dropped > 0) ReleaseFreedMemory();
}

// Takes the whole picture list at once, so a repeated call for the same address, or one after
// every callback was withdrawn, finds no entry and returns.
void DownLoadUtil::ForwardTexture(DownCache& cache) {
    auto found = m_texCallBack.find(cache.url);
    if (found == m_texCallBack.end()) return;
    TextureTaskInfo info = std::move(found->second);
    m_texCallBack.erase(cache.url);
    info.DownloadEnd(cache);
}

void DownLoadUtil::DownloadTexture(const std::string& url, const TextureCallback& callBack) {
    // Filed before Download is called, because a cache hit runs ForwardTexture before Download
    // returns and it must find this callback.
    m_texCallBack[url].AddCallBack(callBack);
    Download(url, Callback(&DownLoadUtil::ForwardTexture),
             std::make_shared<DownloadHandlerTexture>());
}

void DownLoadUtil::RemoveHandle(const std::string& url) {
    m_taskCallBack.erase(url);
    std::erase(m_waitDownloadTask, url);
}

// Leaves the queue alone, unlike the overload above: a queued address whose last callback is
// withdrawn is still downloaded and cached.
void DownLoadUtil::RemoveHandle(const std::string& url, const Callback& callBack) {
    auto found = m_taskCallBack.find(url);
    if (found == m_taskCallBack.end()) return;
    found->second.RemoveCallBack(callBack);
    if (found->second.Count() == 0) m_taskCallBack.erase(url);
}

// Touches only the picture table. ForwardTexture stays registered for the address, so the download
// goes on and its record is cached as usual.
void DownLoadUtil::RemoveTexTask(const std::string& url, const TextureCallback& callBack) {
    auto found = m_texCallBack.find(url);
    if (found == m_texCallBack.end()) return;
    found->second.RemoveCallBack(callBack);
    if (found->second.Count() == 0) m_texCallBack.erase(url);
}

void DownLoadUtil::RemoveTexTask(const std::string& url) {
    m_texCallBack.erase(url);
}

// Clears tables and settings only; a RealDownload task already started is not stopped and can
// still add its record afterwards.
void DownLoadUtil::ResetForTests() {
    m_cacheDownload.clear();
    m_taskCallBack.clear();
    m_waitDownloadTask.clear();
    m_curDownloadTask.clear();
    m_maxDownloadNum = 1;
    m_DownloadTimeOut = 5;
    m_texCallBack.clear();
    memoryCacheBytes = kDefaultMemoryCacheBytes;
}
