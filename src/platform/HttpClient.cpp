/*
 * Runs HTTP requests on one libcurl multi handle without blocking the caller. Send() puts a
 * transfer in the running map; Poll() drives libcurl, moves ended transfers to the ready queue and
 * then runs their callbacks. A request that cannot start goes straight to that queue. Wait() only
 * passes time between polls. No lock guards the shared state, so calls on one client must not
 * overlap between threads.
 */
#include "platform/HttpClient.h"

#include <chrono>
#include <deque>
#include <exception>
#include <map>
#include <thread>
#include <vector>

#include "platform/HttpTransfer.h"
#include "platform/Log.h"

namespace platform {

namespace {

struct Running {
    http_detail::Transfer transfer;
    HttpClient::Callback done;
    bool attached = false;  // added to the multi handle
    Running(HttpRequest request, HttpClient::Callback callback)
        : transfer(std::move(request)), done(std::move(callback)) {}
};

// A transfer that has ended and whose callback has not run yet.
struct Finished {
    HttpClient::RequestId id;
    HttpClient::Callback done;
    HttpResponse response;
};

}  // namespace

struct HttpClient::State {
    CURLM* multi = nullptr;
    RequestId nextId = 1;
    std::map<RequestId, std::unique_ptr<Running>> running;
    std::deque<Finished> ready;
    bool polling = false;

    // Must come before a Running is destroyed, since libcurl wants an easy handle out of the multi
    // handle before it is freed. The flag makes a second call harmless.
    void Detach(Running& r) {
        if (r.attached) curl_multi_remove_handle(multi, r.transfer.easy());
        r.attached = false;
    }
};

HttpClient::HttpClient() : state_(std::make_unique<State>()) {
    http_detail::EnsureCurlInitialised();
    state_->multi = curl_multi_init();
}

// Requests still pending are dropped without a callback. The multi handle goes last, the order
// libcurl asks for.
HttpClient::~HttpClient() {
    for (auto& [id, running] : state_->running) state_->Detach(*running);
    state_->running.clear();
    if (state_->multi) curl_multi_cleanup(state_->multi);
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback done) {
    State& s = *state_;
    const RequestId id = s.nextId++;
    auto running = std::make_unique<Running>(std::move(request), std::move(done));
    bool started = running->transfer.Prepare() && s.multi;
    if (started) {
        started = curl_multi_add_handle(s.multi, running->transfer.easy()) == CURLM_OK;
        running->attached = started;
    }
    if (!started) {
        // Delivered at the next Poll, like any other ending: Send never calls back itself.
        s.ready.push_back({id, std::move(running->done), running->transfer.Finish(CURLE_OK)});
        if (s.ready.back().response.errorText.empty())
            s.ready.back().response.errorText = "could not start the transfer";
        // Finish() was given CURLE_OK because no transfer ran, so the failure is set here.
        s.ready.back().response.transportOk = false;
        return id;
    }
    s.running.emplace(id, std::move(running));
    return id;
}

// The callback of a cancelled request does not run. An unknown id, or one whose callback has
// already begun, changes nothing.
void HttpClient::Cancel(RequestId id) {
    State& s = *state_;
    if (const auto found = s.running.find(id); found != s.running.end()) {
        s.Detach(*found->second);
        s.running.erase(found);
        return;
    }
    for (auto it = s.ready.begin(); it != s.ready.end(); ++it)
        if (it->id == id) {
            s.ready.erase(it);
            return;
        }
}

void HttpClient::Poll() {
    State& s = *state_;
    if (s.polling) return;  // a callback polling again
    s.polling = true;
    if (!s.running.empty()) {
        int stillRunning = 0;
        curl_multi_perform(s.multi, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(s.multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            for (auto it = s.running.begin(); it != s.running.end(); ++it) {
                Running& r = *it->second;
                if (r.transfer.easy() != message->easy_handle) continue;
                // Read before Detach(), because removing the handle invalidates the message.
                const CURLcode code = message->data.result;
                s.Detach(r);
                // A followed redirect keeps its map entry and id, so the caller gets one ending
                // for the whole chain; the next hop starts moving at a later Poll().
                if (r.transfer.FollowRedirect(code)) {
                    // The same handle again, pointed at the redirect's target.
                    r.attached = curl_multi_add_handle(s.multi, r.transfer.easy()) == CURLM_OK;
                    if (r.attached) break;
                }
                s.ready.push_back({it->first, std::move(r.done), r.transfer.Finish(code)});
                s.running.erase(it);
                break;
            }
        }
    }
    // Callbacks may Send (their endings wait for a later Poll) and Cancel (also transfers
    // that ended in this same round: those are then dropped).
    std::vector<RequestId> due;
    // Ids are copied because callbacks change the queue. With 4, 5 and 6 due, if 4 cancels 5 and
    // sends a 7 that fails at once, 5 is skipped, 6 runs and 7 waits for the next Poll().
    for (const Finished& f : s.ready) due.push_back(f.id);
    for (const RequestId id : due) {
        auto it = s.ready.begin();
        while (it != s.ready.end() && it->id != id) ++it;
        if (it == s.ready.end()) continue;  // cancelled by an earlier callback
        // Taken out before the call, so the callback may change the queue, and InFlight() no
        // longer counts this request.
        Finished finished = std::move(*it);
        s.ready.erase(it);
        // An exception that got out would leave polling set, and every later Poll() would return
        // at once.
        try {
            if (finished.done) finished.done(std::move(finished.response));
        } catch (const std::exception& e) {
            Log::Error(std::string("HTTP callback failed: ") + e.what());
        } catch (...) {
            Log::Error("HTTP callback failed");
        }
    }
    s.polling = false;
}

void HttpClient::Wait(int maxMilliseconds) {
    if (maxMilliseconds <= 0) return;
    // A waiting callback ends the wait at once so that Poll() can deliver it; with nothing pending
    // at all, the full time is slept.
    if (state_->running.empty() || !state_->ready.empty()) {
        if (state_->ready.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(maxMilliseconds));
        return;
    }
    curl_multi_poll(state_->multi, nullptr, 0, maxMilliseconds, nullptr);
}

std::size_t HttpClient::InFlight() const {
    return state_->running.size() + state_->ready.size();
}

HttpClient& HttpClient::Main() {
    static HttpClient client;
    return client;
}

}  // namespace platform
