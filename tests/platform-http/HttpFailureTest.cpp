// Transport failures: each ends with transportOk false and curl's error text (or a clear one
// of ours), never a crash, a hang or a partial body passed off as an answer.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "HttpTestSupport.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "support/LogCapture.h"
#include "support/RecordingHttpServer.h"

namespace {

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using test_support::RecordingHttpServer;
using test_support::ScriptedResponse;
using Mode = ScriptedResponse::Mode;

HttpRequest Get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
}

// Takes the optional that SendAndWait returns, where an empty one means the callback never ran
// within the limit. The ASSERT guards the dereferences after it, but it returns from this helper
// alone, so the calling test carries on. The match is on a substring, so callers pass just the
// stable part of a message.
void ExpectTransportFailure(const std::optional<HttpResponse>& answer, const std::string& text) {
    ASSERT_TRUE(answer) << "no answer";
    EXPECT_FALSE(answer->transportOk);
    EXPECT_FALSE(answer->Ok());
    EXPECT_TRUE(answer->body.empty());
    EXPECT_NE(answer->errorText.find(text), std::string::npos) << answer->errorText;
}

// A loopback port that nobody listens on.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero from the initialisation, so bind lets the kernel pick a free one and
    // getsockname reads it back. The socket never listens, and after the close a connection to
    // that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(HttpFailure, TimeOutFires) {
    RecordingHttpServer server;
    server.SetDefaultResponse(ScriptedResponse::Failing(Mode::Hang));
    HttpClient client;
    HttpRequest request = Get(server.Url("/slow"));
    // The client's own limit of 0.3 s has to end this request, well before the 20 s that
    // SendAndWait is ready to poll.
    request.timeoutSeconds = 0.3;
    const auto start = std::chrono::steady_clock::now();
    const auto answer = http_test::SendAndWait(client, request);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ExpectTransportFailure(answer, "timed out");
    // The lower bound shows that the request really waited. It sits a little under 300 ms to allow
    // for timer rounding, while the upper one leaves room for a busy machine.
    EXPECT_GE(elapsed, std::chrono::milliseconds(250));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST(HttpFailure, WithoutTimeOutTheRequestWaits) {
    RecordingHttpServer server;
    server.SetDefaultResponse(ScriptedResponse::Failing(Mode::Hang));
    HttpClient client;
    bool called = false;
    const auto id = client.Send(Get(server.Url("/slow")), [&](HttpResponse&&) { called = true; });
    // Waits until the server has counted the request, so the silence measured next comes from the
    // hanging answer and not from a connection still being made.
    ASSERT_TRUE(http_test::PollUntil(client, [&] { return server.RequestCount() == 1; }));
    // False is the wanted result here: 1.5 s of polling pass and the callback has not run.
    EXPECT_FALSE(http_test::PollUntil(
        client, [&] { return called; }, std::chrono::milliseconds(1500)));
    EXPECT_EQ(client.InFlight(), 1u);
    // No Poll comes between Cancel and the next check, so the request has to leave the in-flight
    // count within Cancel itself.
    client.Cancel(id);
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpFailure, ConnectionRefusedGivesCurlsText) {
    HttpClient client;
    const auto answer = http_test::SendAndWait(
        client, Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/service/token"));
    // The first letter is left out so that both "Connect" and "connect" match.
    ExpectTransportFailure(answer, "onnect");
    // No status line was ever received, so the status stays 0.
    EXPECT_EQ(answer->status, 0);
}

TEST(HttpFailure, UnknownHostGivesCurlsText) {
    // The look-up runs in a child process inside a network namespace of its own: no name
    // server is reachable there, so it fails without a packet leaving the machine, and the
    // rest of this process keeps its network.
    int pipeFds[2];
    // Carries the child's report to the parent. Expectations that failed in the child would be
    // lost with it, so it sends plain text and the parent does the checking.
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // Stays as it is when unshare is refused, which is usual for a process without the needed
        // privileges; the parent then skips the test.
        std::string report = "SKIP";
        if (::unshare(CLONE_NEWNET) == 0) {
            HttpClient client;
            const auto answer =
                http_test::SendAndWait(client, Get("http://catalog.example.invalid/x"));
            // Each outcome gets its own wording, and the "failed:" prefix marks the one in which
            // curl's text follows.
            report = !answer               ? "no answer"
                     : answer->transportOk ? "transport ok"
                                           : "failed:" + answer->errorText;
        }
        // The _exit after this write ends the child without running the parent's exit handlers or
        // flushing its copied output buffers, and keeps it from going on with the remaining tests.
        [[maybe_unused]] const auto n = ::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[512];
    // Read returns 0 once no write end is open any more. That is why the parent closes its own
    // copy first; otherwise this loop would wait for ever after the child has gone.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Comes after waitpid, so the child is reaped on the skipping path too.
    if (report == "SKIP") GTEST_SKIP() << "no network namespace for this process";
    // Searching backwards from position 0 can match at the start only, which makes this a prefix
    // test.
    ASSERT_EQ(report.rfind("failed:", 0), 0u) << report;
    EXPECT_NE(report.find("resolve"), std::string::npos) << report;
    EXPECT_NE(report.find("catalog.example.invalid"), std::string::npos) << report;
}

TEST(HttpFailure, AnswerCutShortIsATransportFailure) {
    // Three ways for a connection to end early: in the middle of a body, after a few bytes, and
    // before any byte of an answer.
    const struct {
        ScriptedResponse response;
        const char* text;
    } cases[] = {
        {ScriptedResponse::Failing(Mode::CloseMidBody, 0, std::string(10000, 'a')),
         "transfer closed"},
        {ScriptedResponse::Failing(Mode::SendBytesThenClose, 12, "{}"), ""},
        {ScriptedResponse::Failing(Mode::DropImmediately), "Empty reply"},
    };
    for (const auto& c : cases) {
        // A new server and client for each case, so no connection or scripted answer carries over
        // from the one before.
        RecordingHttpServer server;
        server.SetDefaultResponse(c.response);
        HttpClient client;
        const auto answer = http_test::SendAndWait(client, Get(server.Url("/cut")));
        ExpectTransportFailure(answer, c.text);
        EXPECT_FALSE(answer->errorText.empty());
    }
}

TEST(HttpFailure, AnswerAboveTheCapFailsCleanly) {
    // With a length in the header the excess can be known before the body arrives; without one it
    // shows only as the bytes are counted. Both ways have to end in the same error.
    for (const bool announced : {true, false}) {
        RecordingHttpServer server;
        server.SetDefaultResponse(announced
                                      ? ScriptedResponse::Failing(Mode::HugeBody)
                                      : ScriptedResponse::Failing(Mode::HugeBody).WithoutLength());
        HttpClient client;
        const auto answer = http_test::SendAndWait(client, Get(server.Url("/huge")));
        // The request sets no cap, so this is the default: 32 * 1024 * 1024 = 33554432 bytes.
        ExpectTransportFailure(answer, "larger than the limit of 33554432 bytes");
    }
    // A smaller cap applies to streamed answers as well.
    RecordingHttpServer server;
    server.SetDefaultResponse(ScriptedResponse::Body(std::string(5000, 'z')).WithoutLength());
    HttpClient client;
    HttpRequest request = Get(server.Url("/small"));
    request.maxResponseBytes = 1000;
    std::size_t streamed = 0;
    request.onData = [&](const char*, std::size_t n) {
        streamed += n;
        return true;
    };
    ExpectTransportFailure(http_test::SendAndWait(client, request), "limit of 1000 bytes");
    // Chunks that came before the cap was reached may already have been handed out, so a consumer
    // of onData can hold part of a failed answer. Of the 5000 bytes sent, it must never see more
    // than 1000.
    EXPECT_LE(streamed, 1000u);
}

TEST(HttpFailure, HeaderWithALineBreakIsRefusedBeforeSending) {
    RecordingHttpServer server;
    HttpClient client;
    HttpRequest request = Get(server.Url("/x"));
    // Sent as it stands, the line break would end the Authorization header and turn the rest of
    // the value into a header of its own.
    request.headers = {{"Authorization", "Bearer SECRET\r\nX-Injected: 1"}};
    const auto answer = http_test::SendAndWait(client, request);
    ExpectTransportFailure(answer, "invalid value of request header Authorization");
    // The message names the header but must not quote its value.
    EXPECT_EQ(answer->errorText.find("SECRET"), std::string::npos);
    // No connection at all shows that the check runs before anything is opened.
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST(HttpFailure, OnlyHttpAddressesAreFetched) {
    HttpClient client;
    // Curl can be built with support for these schemes, so the client has to refuse them. The
    // empty body that the helper checks shows that no local file was read.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"})
        ExpectTransportFailure(http_test::SendAndWait(client, Get(url)), "");
}

TEST(HttpFailure, SecretsStayOutOfErrorTextsAndTheLog) {
    // Declared first and so destroyed last: the log is captured for as long as the server and the
    // client live.
    test_support::LogCapture log(test_support::LogCapture::Stderr::Keep);
    RecordingHttpServer server;
    server.SetDefaultResponse(
        ScriptedResponse::Status(500, "Internal Server Error", "body-SECRET"));
    HttpClient client;
    // The first address gives an HTTP error whose body holds the marker, the second a refused
    // connection, so both sources of error text are covered.
    for (const std::string& url :
         {server.Url("/x"), "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x"}) {
        HttpRequest request = Get(url);
        request.method = "POST";
        request.body = "LoginPwd=SECRET";
        // The marker is now in the request body and in two headers, as well as in the server's
        // answer, so a leak from any of them is found by one search.
        request.headers = {{"Postman-Token", "SECRET-refresh"}, {"Authorization", "Bearer SECRET"}};
        const auto answer = http_test::SendAndWait(client, request);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->Ok());
        EXPECT_EQ(answer->errorText.find("SECRET"), std::string::npos) << answer->errorText;
    }
    EXPECT_FALSE(log.Contains("SECRET")) << log.Text();
}

}  // namespace
