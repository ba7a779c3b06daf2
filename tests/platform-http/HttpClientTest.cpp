// The non-blocking client against a recording server: what goes on the wire, what comes
// back, and the client's own bookkeeping (cancel, many at once, callbacks that send).
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "HttpTestSupport.h"
#include "platform/HttpClient.h"
#include "support/RecordingHttpServer.h"

namespace {

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using test_support::RecordingHttpServer;
using test_support::ScriptedResponse;

// Leaves everything but the address at its default; the first test checks that this goes out as a
// GET.
HttpRequest Get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
}

TEST(HttpClient, HeadersGoOutInOrderWithTheirValues) {
    RecordingHttpServer server;
    server.SetResponse("/api/service/stuffs", ScriptedResponse::Body("{}"));
    HttpClient client;
    HttpRequest request = Get(server.Url("/api/service/stuffs?id=3&Filtercategory="));
    // The empty value is the hard case: libcurl drops a header written as a name and colon with
    // nothing behind it, so the client has to treat it specially for it to arrive.
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                       {"Postman-Token", ""},
                       {"Cache-Control", "no-cache"},
                       {"Authorization", "Bearer abc.def"}};
    const auto answer = http_test::SendAndWait(client, request);
    // Stops the test when no answer came, because the lines after it dereference the result.
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->Ok()) << answer->errorText;
    EXPECT_EQ(answer->body, "{}");

    ASSERT_EQ(server.RequestCount(), 1u);
    const auto sent = server.Requests()[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/api/service/stuffs");
    EXPECT_EQ(sent.query, "id=3&Filtercategory=");
    EXPECT_TRUE(sent.body.empty());
    // Ours in our order (curl's own Host and Accept may stand before them).
    std::vector<std::pair<std::string, std::string>> ours;
    // Only the two headers that curl adds itself are left out, so any other unexpected header
    // makes the comparison fail.
    for (const auto& header : sent.headers)
        if (header.first != "Host" && header.first != "Accept") ours.push_back(header);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Postman-Token", ""},
        {"Cache-Control", "no-cache"},
        {"Authorization", "Bearer abc.def"}};
    EXPECT_EQ(ours, expected);
}

TEST(HttpClient, PostSendsTheBodyAsGiven) {
    RecordingHttpServer server;
    server.SetResponse("/api/service/login", ScriptedResponse::Body(R"({"data":null})"));
    HttpClient client;
    HttpRequest request = Get(server.Url("/api/service/login"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Already encoded by the caller. The client must not encode it again, or %26 would arrive as
    // %2526.
    request.body = "LoginName=ann&LoginPwd=p%26w";
    const auto answer = http_test::SendAndWait(client, request);
    ASSERT_TRUE(answer && answer->Ok()) << (answer ? answer->errorText : "no answer");
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(answer->body, R"({"data":null})");
    const auto sent = server.Requests().at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, "LoginName=ann&LoginPwd=p%26w");
    EXPECT_EQ(sent.Header("Content-Length"), std::to_string(request.body.size()));
    EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
    // curl can announce a POST body with an Expect header and then hold the body back while it
    // waits for the server's go-ahead; the client must not send one.
    EXPECT_FALSE(sent.Header("Expect"));
}

TEST(HttpClient, LargePostBodyArrivesWhole) {
    RecordingHttpServer server;
    server.SetDefaultResponse(ScriptedResponse::Body("ok"));
    HttpClient client;
    HttpRequest request = Get(server.Url("/big"));
    request.method = "POST";
    // 3 MiB, too much for a single write to be counted on, so the client has to keep sending over
    // several rounds.
    request.body = std::string(3u << 20, 'b');
    const auto answer = http_test::SendAndWait(client, request);
    ASSERT_TRUE(answer && answer->Ok()) << (answer ? answer->errorText : "no answer");
    EXPECT_EQ(server.Requests().at(0).body.size(), request.body.size());
}

TEST(HttpClient, HttpErrorStatusGivesTheStatusLine) {
    const struct {
        int status;
        const char* reason;
    } cases[] = {{404, "Not Found"}, {500, "Internal Server Error"}, {403, "Forbidden"}};
    for (const auto& c : cases) {
        RecordingHttpServer server;
        server.SetDefaultResponse(ScriptedResponse::Status(c.status, c.reason, "nope"));
        HttpClient client;
        const auto answer = http_test::SendAndWait(client, Get(server.Url("/x")));
        ASSERT_TRUE(answer);
        const std::string line = "HTTP/1.1 " + std::to_string(c.status) + " " + c.reason;
        // The exchange itself worked, so the transport counts as fine while Ok is false. Callers
        // can tell a refusal by the server from a failed connection, and the body of the error
        // page is still there.
        EXPECT_TRUE(answer->transportOk);
        EXPECT_FALSE(answer->Ok());
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->statusLine, line);
        EXPECT_EQ(answer->errorText, line);
        EXPECT_EQ(answer->body, "nope");
    }
}

TEST(HttpClient, ResponseHeadersAndRedirects) {
    RecordingHttpServer server;
    server.SetResponse(
        "/old", ScriptedResponse::Status(302, "Found").Header("Location", server.Url("/new")));
    server.SetResponse("/new",
                       ScriptedResponse::Body("here").Header("X-One", "1").Header("X-Two", "two"));
    HttpClient client;
    const auto answer = http_test::SendAndWait(client, Get(server.Url("/old")));
    ASSERT_TRUE(answer && answer->Ok()) << (answer ? answer->errorText : "no answer");
    EXPECT_EQ(answer->body, "here");
    EXPECT_EQ(answer->statusLine, "HTTP/1.1 200 OK");
    // At least two, since the server may add headers of its own after the scripted ones.
    ASSERT_GE(answer->headers.size(), 2u);
    EXPECT_EQ(answer->headers[0].name, "X-One");
    EXPECT_EQ(answer->headers[1].value, "two");
    // Headers are collected for each response in turn, so those of the redirect must be dropped
    // when the final response begins.
    for (const auto& h : answer->headers) EXPECT_NE(h.name, "Location");  // the 302's are gone
}

TEST(HttpClient, StreamsTheBodyToOnData) {
    RecordingHttpServer server;
    const std::size_t size = 5u << 20;
    server.SetDefaultResponse(ScriptedResponse::Failing(ScriptedResponse::Mode::HugeBody, size));
    HttpClient client;
    std::size_t received = 0;
    int chunks = 0;
    bool allX = true;
    HttpRequest request = Get(server.Url("/stream"));
    // Takes the body piece by piece in place of the response's own buffer; returning true asks for
    // more. It writes to locals of this test, which live on until SendAndWait returns.
    request.onData = [&](const char* data, std::size_t n) {
        received += n;
        ++chunks;
        for (std::size_t i = 0; i < n; ++i) allX = allX && data[i] == 'x';
        return true;
    };
    const auto answer = http_test::SendAndWait(client, request);
    ASSERT_TRUE(answer && answer->Ok()) << (answer ? answer->errorText : "no answer");
    EXPECT_EQ(received, size);
    // More than one call shows that the data is passed on as it arrives and not gathered first.
    EXPECT_GT(chunks, 1);
    EXPECT_TRUE(allX);
    // With a data callback set, nothing is kept in the answer, so a large download does not also
    // fill memory.
    EXPECT_TRUE(answer->body.empty());
}

TEST(HttpClient, OnDataCanAbortTheTransfer) {
    RecordingHttpServer server;
    server.SetDefaultResponse(
        ScriptedResponse::Failing(ScriptedResponse::Mode::HugeBody, 20u << 20));
    HttpClient client;
    HttpRequest request = Get(server.Url("/stream"));
    std::size_t received = 0;
    request.onData = [&](const char*, std::size_t n) {
        received += n;
        // Returns false once 100000 bytes have come in, which ends the transfer. The request is
        // still answered, as a transport failure.
        return received < 100000;
    };
    const auto answer = http_test::SendAndWait(client, request);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->transportOk);
    EXPECT_FALSE(answer->Ok());
    EXPECT_NE(answer->errorText.find("aborted"), std::string::npos) << answer->errorText;
    // Less than the 20 MiB on offer, so the transfer really stopped early.
    EXPECT_LT(received, 20u << 20);
}

TEST(HttpClient, CancelledRequestNeverCallsBack) {
    RecordingHttpServer server;
    server.SetResponse("/hang", ScriptedResponse::Failing(ScriptedResponse::Mode::Hang));
    server.SetResponse("/fast", ScriptedResponse::Body("fast"));
    HttpClient client;
    int hangCalls = 0;
    std::optional<HttpResponse> fast;
    const auto id = client.Send(Get(server.Url("/hang")), [&](HttpResponse&&) { ++hangCalls; });
    client.Send(Get(server.Url("/fast")), [&](HttpResponse&& r) { fast = std::move(r); });
    // Both count as in flight as soon as Send returns, before any Poll.
    EXPECT_EQ(client.InFlight(), 2u);
    ASSERT_TRUE(http_test::PollUntil(client, [&] { return server.RequestCount() >= 1; }));
    // Once the fast answer is in, the hanging request is the only one left, so the count after
    // Cancel must be exactly 0.
    ASSERT_TRUE(http_test::PollUntil(client, [&] { return fast.has_value(); }));
    client.Cancel(id);
    client.Cancel(id);     // twice is harmless
    client.Cancel(99999);  // unknown ids too
    EXPECT_EQ(client.InFlight(), 0u);
    // Further rounds of polling give a late callback the chance to show up before the counter is
    // checked.
    for (int i = 0; i < 20; ++i) {
        client.Poll();
        client.Wait(5);
    }
    EXPECT_EQ(hangCalls, 0);
    EXPECT_EQ(fast->body, "fast");
}

TEST(HttpClient, ManyRequestsRunAtOnce) {
    RecordingHttpServer server;
    const int count = 40;
    // Each path has its own answer text, so a response handed to the wrong callback would be
    // noticed.
    for (int i = 0; i < count; ++i)
        server.SetResponse("/r" + std::to_string(i),
                           ScriptedResponse::Body("answer " + std::to_string(i)).Delay(300));
    HttpClient client;
    std::map<int, std::string> answers;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        client.Send(Get(server.Url("/r" + std::to_string(i))), [&answers, i](HttpResponse&& r) {
            // The index is captured by value, as the loop has moved on by the time this runs. A
            // failed request stores its error text, which then shows up in the comparison below.
            answers[i] = r.Ok() ? r.body : r.errorText;
        });
    EXPECT_EQ(client.InFlight(), static_cast<std::size_t>(count));
    ASSERT_TRUE(http_test::PollUntil(client, [&] { return answers.size() == count; }));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    for (int i = 0; i < count; ++i) EXPECT_EQ(answers[i], "answer " + std::to_string(i));
    // One after another they would take 12 s.
    EXPECT_LT(elapsed, std::chrono::seconds(6));
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClient, SendNeverCallsBackAndCallbacksMaySendMore) {
    RecordingHttpServer server;
    server.SetDefaultResponse(ScriptedResponse::Body("ok"));
    HttpClient client;
    std::vector<std::string> order;
    client.Send(Get(server.Url("/first")), [&](HttpResponse&&) {
        order.push_back("first");
        // Sends from inside a callback, while the client is still in the middle of Poll, so its
        // bookkeeping has to cope with a request being added at that moment.
        client.Send(Get(server.Url("/second")), [&](HttpResponse&&) { order.push_back("second"); });
    });
    // Even a request that cannot start answers only from Poll.
    HttpRequest bad = Get(server.Url("/bad"));
    // A header name may not contain a space, so this request fails before anything goes on the
    // wire.
    bad.headers = {{"Bad Name", "x"}};
    client.Send(bad, [&](HttpResponse&& r) { order.push_back("bad:" + r.errorText); });
    // Nothing has polled yet, so not even the failed request may have called back.
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(http_test::PollUntil(client, [&] { return order.size() == 3; }));
    // Sent second but answered first, because its failure needs no exchange with the server.
    EXPECT_EQ(order[0], "bad:invalid request header name");
    EXPECT_EQ(order[1], "first");
    EXPECT_EQ(order[2], "second");
}

TEST(HttpClient, MainIsOneInstance) {
    // Compares addresses: both calls must return the same object and not equal copies.
    EXPECT_EQ(&HttpClient::Main(), &HttpClient::Main());
}

}  // namespace
