#pragma once
// Awaiting an HTTP answer inside a request task:
//
//   platform::HttpResponse response = co_await HttpAwait(std::move(request));
//
// The request goes out through platform::HttpClient::Main() when the task suspends. While the
// task waits, its wait condition polls that client once a frame (without blocking), so the
// frame loop needs no separate pump for request tasks. A task that is destroyed while it
// waits (its component went away) abandons the transfer: the answer is never delivered.
//
// HttpAwait(request, flag): once *flag is true the task resumes at the next frame without the
// answer (the transfer is cancelled; the response reads as a transport failure "abandoned").
#include <coroutine>
#include <memory>

#include "platform/HttpClient.h"

class HttpAwait {
  public:
    explicit HttpAwait(platform::HttpRequest request,
                       platform::HttpClient& client = platform::HttpClient::Main());
    HttpAwait(platform::HttpRequest request, std::shared_ptr<const bool> abandonWhen,
              platform::HttpClient& client = platform::HttpClient::Main());
    ~HttpAwait();
    HttpAwait(const HttpAwait&) = delete;
    HttpAwait& operator=(const HttpAwait&) = delete;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>);
    platform::HttpResponse await_resume();

  private:
    struct State {
        bool done = false;
        platform::HttpResponse response;
    };
    platform::HttpClient* client_;
    platform::HttpRequest request_;
    std::shared_ptr<State> state_;
    platform::HttpClient::RequestId id_ = 0;
    std::shared_ptr<const bool> abandon_;
};
