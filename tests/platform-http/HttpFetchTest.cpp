// The blocking fetch used by download workers, from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/HttpClient.h"
#include "support/RecordingHttpServer.h"

namespace {

using platform::HttpFetch;
using platform::HttpRequest;
using test_support::RecordingHttpServer;
using test_support::ScriptedResponse;

TEST(HttpFetch, ManyThreadsFetchAtOnce) {
    RecordingHttpServer server;
    const int threads = 8, perThread = 6;
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < perThread; ++i) {
            // The name is part of both path and body, so an answer handed to the wrong thread
            // would not compare equal. The delay holds answers back so that the fetches overlap.
            const std::string name = std::to_string(t) + "-" + std::to_string(i);
            server.SetResponse("/img/" + name, ScriptedResponse::Body("picture " + name).Delay(20));
        }
    // The workers only count here, and the expectations run on the main thread after the joins.
    std::atomic<int> good{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string name = std::to_string(t) + "-" + std::to_string(i);
                HttpRequest request;
                request.url = server.Url("/img/" + name);
                request.timeoutSeconds = 20;
                const auto response = HttpFetch(request);
                if (response.Ok() && response.body == "picture " + name) ++good;
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(good.load(), threads * perThread);
    // 8 * 6 = 48 requests: none was lost and none was sent twice.
    EXPECT_EQ(server.RequestCount(), static_cast<std::size_t>(threads * perThread));
}

TEST(HttpFetch, FailuresAndStreamingBehaveAsInTheClient) {
    RecordingHttpServer server;
    server.SetResponse("/missing", ScriptedResponse::Status(404, "Not Found"));
    server.SetResponse("/slow", ScriptedResponse::Failing(ScriptedResponse::Mode::Hang));
    server.SetResponse("/file",
                       ScriptedResponse::Failing(ScriptedResponse::Mode::HugeBody, 1u << 20));

    HttpRequest missing;
    missing.url = server.Url("/missing");
    const auto notFound = HttpFetch(missing);
    // A 404 is a complete answer, so the transport counts as fine and the error text is the status
    // line.
    EXPECT_TRUE(notFound.transportOk);
    EXPECT_EQ(notFound.errorText, "HTTP/1.1 404 Not Found");

    HttpRequest slow;
    slow.url = server.Url("/slow");
    slow.timeoutSeconds = 0.2;
    const auto timedOut = HttpFetch(slow);
    EXPECT_FALSE(timedOut.transportOk);
    EXPECT_NE(timedOut.errorText.find("timed out"), std::string::npos) << timedOut.errorText;

    HttpRequest file;
    file.url = server.Url("/file");
    // Neither this nor the thread id needs a lock: the worker writes them and the test reads them
    // after join, which orders the two.
    std::size_t bytes = 0;
    std::thread::id where;
    file.onData = [&](const char*, std::size_t n) {
        bytes += n;
        where = std::this_thread::get_id();
        return true;
    };
    std::thread worker([&] { EXPECT_TRUE(HttpFetch(file).Ok()); });
    // Has to be read before join, since a joined std::thread no longer reports the id of the
    // thread it ran.
    const auto workerId = worker.get_id();
    worker.join();
    // 1u << 20 is 1048576 bytes, the size scripted for /file, so the chunks add up to the whole
    // body.
    EXPECT_EQ(bytes, 1u << 20);
    EXPECT_EQ(where, workerId);  // chunks arrive on the transferring thread
}

}  // namespace
