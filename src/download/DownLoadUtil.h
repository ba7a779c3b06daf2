#pragma once
// A general downloader beside the picture downloader: each download is a request task on the
// main thread (started on the TaskManager singleton), nothing is kept on disk, and a callback
// receives the raw bytes, the text and, for picture requests, the decoded picture. Requests
// for one address are merged; callbacks can be withdrawn. DownloadTexture delivers pictures to
// callbacks taking (picture or none, address), and reports a GIF as no picture.
//
// Everything here runs on the main thread, except the decoding of a picture body: the request
// task hands the body to a worker of the download pool and resumes on the main thread with the
// decoded pixels, so a large picture never stalls a frame.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "download/CallBack.h"
#include "download/LruCache.h"
#include "host/Component.h"
#include "host/Picture.h"
#include "host/Task.h"
#include "platform/ImageDecoder.h"
#include "service/OrderedMap.h"

// How a response body is taken: as bytes and text, or also decoded into a picture.
class DownloadHandler {
  public:
    virtual ~DownloadHandler() = default;
    // Takes the body of a successful answer for `url`.
    virtual void Receive(std::string body, const std::string& url);
    virtual bool IsTexture() const { return false; }
    const std::vector<std::uint8_t>& data() const { return data_; }
    const std::string& text() const { return text_; }

  private:
    std::vector<std::uint8_t> data_;
    std::string text_;
};

// Also decodes the body into a picture named with its address (none when it does not decode).
class DownloadHandlerTexture : public DownloadHandler {
  public:
    // Decodes on the calling thread.
    void Receive(std::string body, const std::string& url) override;
    // Takes a body already decoded (on a worker) into `decoded`.
    void ReceiveDecoded(std::string body, const std::string& url, platform::DecodedImage decoded);
    bool IsTexture() const override { return true; }
    const host::PicturePtr& texture() const { return texture_; }

  private:
    host::PicturePtr texture_;
};

class DownLoadUtil : public host::Component {
  public:
    struct DownCache {
        std::vector<std::uint8_t> data;  // the response body
        std::string text;                // the body as text
        host::PicturePtr tex;            // the picture, when the image handler was used
        std::string url;
    };
    using DownCachePtr = std::shared_ptr<DownCache>;
    using Callback = CallBack<DownCache&>;
    using TextureCallback = CallBack<host::PicturePtr, const std::string&>;
    using HandlerPtr = std::shared_ptr<DownloadHandler>;

    struct TaskInfo : CallBackList<DownCache&> {
        std::string Url;
        HandlerPtr Handle;  // the handler of the request that created the list
        void DownloadEnd(DownCache& cache) { CallAll(cache); }
    };

    struct TextureTaskInfo : CallBackList<host::PicturePtr, const std::string&> {
        // A GIF (text beginning "GIF") reaches every callback as no picture.
        void DownloadEnd(const DownCache& cache);
    };

    // Requests the body at `url`; `handle` is the response handler if this request starts
    // the download (null: bytes and text only).
    static void Download(const std::string& url, const Callback& callBack,
                         HandlerPtr handle = nullptr);
    // Requests a picture; `callBack` gets (picture or none, address).
    static void DownloadTexture(const std::string& url, const TextureCallback& callBack);
    // Withdraws every callback of `url` and takes it out of the queue; a running download
    // goes on and is cached, without callbacks.
    static void RemoveHandle(const std::string& url);
    // Withdraws one callback; an emptied list is removed.
    static void RemoveHandle(const std::string& url, const Callback& callBack);
    static void RemoveTexTask(const std::string& url, const TextureCallback& callBack);
    static void RemoveTexTask(const std::string& url);

    static void CastTask(std::string url);
    static host::Task RealDownload(std::string url);
    static void HandleDownload(const std::string& url, const DownloadHandler& handle);
    static void DownloadEnd(const std::string& url);

    // The memory cache, least recently used first, bounded by memoryCacheBytes.
    static LruCache<DownCachePtr> m_cacheDownload;
    static OrderedMap<std::string, TaskInfo> m_taskCallBack;
    static std::deque<std::string> m_waitDownloadTask;
    static std::vector<std::string> m_curDownloadTask;
    static std::int32_t m_maxDownloadNum;
    static std::int32_t m_DownloadTimeOut;
    static OrderedMap<std::string, TextureTaskInfo> m_texCallBack;
    // The bound of the memory cache in bytes: a record counts its picture's pixels (width x
    // height x 4) and the body it holds (as bytes and as text). Nothing is kept on disk, so a
    // dropped address is downloaded again. Tests lower it.
    static constexpr std::size_t kDefaultMemoryCacheBytes = std::size_t{256} << 20;
    static std::size_t memoryCacheBytes;
    static std::size_t RecordBytes(const DownCache& record);

    // Test hook: forgets every table, as a fresh run would.
    static void ResetForTests();

  private:
    // The one callback through which every picture request is answered.
    static void ForwardTexture(DownCache& cache);
    // Drops the least recently used records beyond memoryCacheBytes, but never one whose
    // address is running, queued or has callbacks waiting.
    static void TrimMemoryCache();
};
