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
    // After curl ended the transfer with `code`: when the answer is a redirect that the
    // request's policy follows, points the handle at its target and returns true (the caller
    // performs the handle again); otherwise false.
    bool FollowRedirect(CURLcode code);
    // The response for curl's result `code` (ignored when Prepare failed).
    HttpResponse Finish(CURLcode code);

  private:
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    bool AddHeaders();
    bool RedirectPending() const;

    HttpRequest request_;
    HttpResponse response_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::string prepareError_;
    std::size_t received_ = 0;
    bool overLimit_ = false;
    bool aborted_ = false;
    int liveStatus_ = 0;    // status of the answer being received
    int redirects_ = 0;     // redirects followed so far
    std::string location_;  // the target being fetched after a redirect
    std::string refused_;   // why a redirect was not followed (for the error text)
};

}  // namespace platform::http_detail
