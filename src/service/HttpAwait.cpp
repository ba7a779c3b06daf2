/*
 * Sends the request on suspension and stores the answer in a State shared by the callback, the
 * wait condition and the awaiter. The condition polls the client until the answer is stored or the
 * abandon flag is true. await_resume then takes the answer or cancels the transfer.
 */
#include "service/HttpAwait.h"

#include <utility>

#include "host/Task.h"

HttpAwait::HttpAwait(platform::HttpRequest request, platform::HttpClient& client)
    : client_(&client), request_(std::move(request)), state_(std::make_shared<State>()) {}

HttpAwait::HttpAwait(platform::HttpRequest request, std::shared_ptr<const bool> abandonWhen,
                     platform::HttpClient& client)
    : HttpAwait(std::move(request), client) {
    abandon_ = std::move(abandonWhen);
}

HttpAwait::~HttpAwait() {
    // id_ is 0 before the send and after await_resume has cancelled, so neither case cancels here.
    if (id_ != 0 && !state_->done) client_->Cancel(id_);
}

void HttpAwait::await_suspend(std::coroutine_handle<>) {
    // The callback holds the state and not this, so it never touches a destroyed awaiter.
    std::shared_ptr<State> state = state_;
    id_ = client_->Send(std::move(request_), [state](platform::HttpResponse&& response) {
        state->response = std::move(response);
        state->done = true;
    });
    platform::HttpClient* client = client_;
    host::TaskRunner::SetWaitCondition([state, client, abandon = abandon_] {
        if (abandon && *abandon) return true;
        if (!state->done) client->Poll();
        return state->done;
    });
}

platform::HttpResponse HttpAwait::await_resume() {
    // Tests done and not the flag, so an answer already stored is kept even when the flag is true.
    if (!state_->done) {
        client_->Cancel(id_);
        id_ = 0;
        platform::HttpResponse abandoned;
        abandoned.errorText = "abandoned";
        return abandoned;
    }
    return std::move(state_->response);
}
