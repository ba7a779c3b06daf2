#pragma once
// Awaiting an HTTP answer inside a request task: the request goes out on the main thread's
// HTTP client, which the waiting task polls once a frame (polling twice in one frame, when
// another part of the program pumps the client too, does no harm). A task destroyed while
// its request is in flight cancels the request.
#include <memory>
#include <utility>

#include "host/Task.h"
#include "platform/HttpClient.h"

class HttpAwait {
  public:
    explicit HttpAwait(platform::HttpRequest request) {
        platform::HttpClient& client = platform::HttpClient::Main();
        id_ = client.Send(std::move(request), [answer = answer_](platform::HttpResponse&& r) {
            answer.Set(std::move(r));
        });
    }
    ~HttpAwait() {
        if (!answer_.Ready()) platform::HttpClient::Main().Cancel(id_);
    }
    HttpAwait(const HttpAwait&) = delete;
    HttpAwait& operator=(const HttpAwait&) = delete;

    bool await_ready() {
        Pump();
        return answer_.Ready();
    }
    void await_suspend(std::coroutine_handle<>) const {
        host::TaskRunner::SetWaitCondition([answer = answer_] {
            Pump();
            return answer.Ready();
        });
    }
    platform::HttpResponse await_resume() const { return answer_.Take(); }

  private:
    static void Pump() { platform::HttpClient::Main().Poll(); }

    host::Completion<platform::HttpResponse> answer_;
    platform::HttpClient::RequestId id_ = 0;
};
