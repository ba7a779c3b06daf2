#pragma once
// Drives an HttpClient the way the frame loop does, with a bound on waiting.
#include <chrono>
#include <functional>
#include <optional>

#include "platform/HttpClient.h"

namespace http_test {

// Polls until `done` holds or `limit` passes; true when it holds.
inline bool PollUntil(platform::HttpClient& client, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        client.Poll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        client.Wait(5);
    }
}

// Sends one request and polls until its answer is there.
inline std::optional<platform::HttpResponse> SendAndWait(
    platform::HttpClient& client, platform::HttpRequest request,
    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::optional<platform::HttpResponse> answer;
    client.Send(std::move(request), [&](platform::HttpResponse&& r) { answer = std::move(r); });
    PollUntil(
        client, [&] { return answer.has_value(); }, limit);
    return answer;
}

}  // namespace http_test
