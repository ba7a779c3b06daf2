#pragma once
// One HTTP request on a curl easy handle: the options every request gets, the body and header
// collection, and the response built from curl's result. Shared by HttpClient (multi handle)
// and HttpFetch (blocking). Internal to the platform layer.
#include <curl/curl.h>

#include "platform/HttpClient.h"

namespace platform::http_detail {

// curl's process-wide set-up, done once before the first handle.
void EnsureCurlInitialised();

class Transfer {
  public:
    explicit Transfer(HttpRequest request);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Sets up the easy handle. False when the request cannot be sent as given; Finish then
    // tells why.
    bool Prepare();
    CURL* easy() const { return easy_; }
    // The response for curl's result `code` (ignored when Prepare failed).
    HttpResponse Finish(CURLcode code);

  private:
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    bool AddHeaders();

    HttpRequest request_;
    HttpResponse response_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::string prepareError_;
    std::size_t received_ = 0;
    bool overLimit_ = false;
    bool aborted_ = false;
};

}  // namespace platform::http_detail
