#pragma once
// HTTP over libcurl.
//
// HttpClient: non-blocking requests on one curl multi handle, polled from one thread (the
// main thread's frame loop calls HttpClient::Main().Poll() once a frame). Send, Cancel, Poll
// and InFlight must all be called from that thread; callbacks run inside Poll.
// HttpFetch: one blocking request on the calling thread (download workers).
//
// Only http and https are used; TLS verification stays on. Redirects follow the request's
// policy (see HttpRequest::redirects): none at all, or same-origin ones only, so that a
// request's headers and body never go to another address and https never becomes http.
// This layer never logs header values or bodies, and its error texts never contain them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct HttpHeader {
    std::string name, value;
};

// Which redirects a request follows.
enum class Redirects {
    None,        // a 3xx answer is the answer (a failure: see HttpResponse::Ok)
    SameOrigin,  // up to kMaxRedirects to the same scheme, host and port; others are not followed
};
inline constexpr int kMaxRedirects = 10;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<HttpHeader> headers;   // sent in this order; an empty value is sent as empty
    std::string body;                  // sent for POST (and any method but GET/HEAD)
    double timeoutSeconds = 0;         // whole-transfer limit; 0 = no time-out
    double connectTimeoutSeconds = 0;  // 0 = curl's default
    // Downloads keep the default; service requests, whose headers carry secrets, follow none.
    Redirects redirects = Redirects::SameOrigin;
    // Larger answers fail with a clear error text (also when streamed); 0 = no limit.
    std::size_t maxResponseBytes = 32u << 20;
    // Optional: receives the body in chunks on the transferring thread instead of `body`;
    // returning false aborts the transfer (a transport failure).
    std::function<bool(const char* data, std::size_t n)> onData;
};

struct HttpResponse {
    bool transportOk = false;  // a complete HTTP answer was received
    int status = 0;            // HTTP status code (0 if none)
    std::string statusLine;    // e.g. "HTTP/1.1 404 Not Found" (of the last answer after redirects)
    // curl's error text for a transport failure; the status line for a status that is not
    // 2xx (an error status, or a redirect that was not followed); empty on success.
    std::string errorText;
    std::vector<HttpHeader> headers;  // of the last answer, in the order received
    std::string body;
    bool Ok() const { return transportOk && status >= 200 && status < 300; }
};

class HttpClient {
  public:
    using RequestId = std::uint64_t;
    using Callback = std::function<void(HttpResponse&&)>;

    HttpClient();
    ~HttpClient();  // abandons transfers still running; their callbacks are not called
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request; never blocks. `done` runs inside a later Poll(), exactly once,
    // unless the request is cancelled first.
    RequestId Send(HttpRequest request, Callback done);
    // Abandons a request; its callback is never called. Unknown ids are ignored.
    void Cancel(RequestId id);
    // Advances every transfer without blocking and runs the callbacks of finished ones.
    // Callbacks may Send and Cancel.
    void Poll();
    // Waits up to `maxMilliseconds` for socket activity of running transfers (for loops
    // that have nothing else to do), without running callbacks.
    void Wait(int maxMilliseconds);
    std::size_t InFlight() const;

    // The process-wide instance the frame loop polls.
    static HttpClient& Main();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Performs one request on the calling thread and returns when it ends. Thread-safe.
HttpResponse HttpFetch(const HttpRequest& request);

}  // namespace platform
