// Redirect policies: service requests follow none; downloads follow same-origin ones only, so
// that headers, bodies and https never leave the origin the request was made for.
#include <gtest/gtest.h>

#include <string>

#include "HttpTestSupport.h"
#include "platform/HttpClient.h"
#include "support/RecordingHttpServer.h"

namespace {

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::Redirects;
using test_support::RecordingHttpServer;
using test_support::ScriptedResponse;

// The same request through both entry points: the multi-handle client and the blocking fetch.
HttpResponse Send(bool blocking, const HttpRequest& request) {
    // Blocks until the transfer is over; the other path polls a client that lives for this one
    // request.
    if (blocking) return platform::HttpFetch(request);
    HttpClient client;
    auto answer = http_test::SendAndWait(client, request);
    // If no answer came within SendAndWait's limit, a default-constructed response stands in, and
    // the expectations of the calling test judge that.
    return answer ? std::move(*answer) : HttpResponse{};
}

// The parameter is the `blocking` argument of Send: true for HttpFetch, false for HttpClient.
class HttpRedirect : public ::testing::TestWithParam<bool> {};

TEST_P(HttpRedirect, ServiceRequestsFollowNoRedirect) {
    RecordingHttpServer server;
    // A 307 keeps method and body, so following it would send the login data a second time. The
    // target exists and would answer with success, so a followed redirect shows in Ok, in the
    // status and in the request count.
    server.SetResponse("/api/service/login",
                       ScriptedResponse::Status(307, "Temporary Redirect", "moved")
                           .Header("Location", server.Url("/api/service/login2")));
    server.SetResponse("/api/service/login2", ScriptedResponse::Body("{}"));
    HttpRequest request;
    request.method = "POST";
    request.url = server.Url("/api/service/login");
    request.body = "LoginName=ann&LoginPwd=secret";
    request.redirects = Redirects::None;
    const HttpResponse answer = Send(GetParam(), request);
    EXPECT_TRUE(answer.transportOk);
    EXPECT_FALSE(answer.Ok());
    EXPECT_EQ(answer.status, 307);
    EXPECT_EQ(answer.errorText, "HTTP/1.1 307 Temporary Redirect");
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_P(HttpRedirect, DownloadsFollowSameOriginRedirectsOnly) {
    // Two servers on the same machine differ by port alone, which is enough to make them two
    // origins. The second one answers any path, so a redirect that was followed would succeed and
    // be counted.
    RecordingHttpServer server, other;
    other.SetDefaultResponse(ScriptedResponse::Body("elsewhere"));
    const std::string port = std::to_string(server.Port());
    // An origin is scheme, host and port together. The first two entries change the port, the
    // third the host and the last the scheme. The localhost entry leads to the same machine and
    // port, yet is refused: hosts are compared by name, not by where they lead.
    const struct {
        const char* name;
        std::string location;
    } refused[] = {
        {"another port", other.Url("/img/a.jpg")},
        {"scheme-relative to another port", "//127.0.0.1:" + std::to_string(other.Port()) + "/a"},
        {"another host name for the same port", "http://localhost:" + port + "/img/a.jpg"},
        {"https on the same port", "https://127.0.0.1:" + port + "/img/a.jpg"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        server.SetResponse(
            "/img/moved.jpg",
            ScriptedResponse::Status(302, "Found", "not a jpeg").Header("Location", c.location));
        // Leaves `redirects` at its default, so this covers the policy a request gets when it
        // doesn't choose one.
        HttpRequest request;
        request.url = server.Url("/img/moved.jpg");
        request.headers = {{"Authorization", "Bearer must-not-travel"}};
        std::string streamed;
        request.onData = [&](const char* data, std::size_t n) {
            streamed.append(data, n);
            return true;
        };
        const HttpResponse answer = Send(GetParam(), request);
        EXPECT_FALSE(answer.Ok());
        EXPECT_EQ(answer.status, 302);
        // The status line alone would look like an ordinary HTTP error, so the reason for stopping
        // is added in brackets.
        EXPECT_EQ(answer.errorText,
                  "HTTP/1.1 302 Found (redirect to another address not followed)");
        EXPECT_TRUE(streamed.empty()) << streamed;  // a redirect's body is nobody's
    }
    // Covers all the refused cases at once: neither the request nor its Authorization header
    // reached the second server.
    EXPECT_EQ(other.RequestCount(), 0u);

    // Same origin, relative or absolute: followed, and only the last answer reaches onData.
    server.SetResponse("/img/one.jpg",
                       ScriptedResponse::Status(301, "Moved Permanently", "first body")
                           .Header("Location", "/img/two.jpg"));
    // The first hop has a relative Location and this one an absolute address, so both forms are
    // resolved in one chain: one, two, three.
    server.SetResponse("/img/two.jpg", ScriptedResponse::Status(302, "Found", "second body")
                                           .Header("Location", server.Url("/img/three.jpg")));
    server.SetResponse("/img/three.jpg", ScriptedResponse::Body("picture"));
    HttpRequest request;
    request.url = server.Url("/img/one.jpg");
    std::string streamed;
    request.onData = [&](const char* data, std::size_t n) {
        streamed.append(data, n);
        return true;
    };
    const HttpResponse answer = Send(GetParam(), request);
    EXPECT_TRUE(answer.Ok()) << answer.errorText;
    // An exact match, because text from "first body" or "second body" would show up here if a
    // redirect's body were passed on.
    EXPECT_EQ(streamed, "picture");
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 OK");
}

TEST_P(HttpRedirect, ARedirectLoopEndsAfterTenHops) {
    RecordingHttpServer server;
    // The path redirects to itself, so nothing but the hop limit can end the request.
    server.SetResponse("/loop", ScriptedResponse::Status(302, "Found").Header("Location", "/loop"));
    HttpRequest request;
    request.url = server.Url("/loop");
    const HttpResponse answer = Send(GetParam(), request);
    EXPECT_FALSE(answer.Ok());
    EXPECT_EQ(answer.errorText, "HTTP/1.1 302 Found (more than 10 redirects)");
    // The first request plus ten followed redirects make 11. The eleventh answer is one more
    // redirect, and that one is reported instead of followed.
    EXPECT_EQ(server.RequestCount(), 1u + platform::kMaxRedirects);
}

TEST_P(HttpRedirect, A303TurnsAPostIntoAGet) {
    RecordingHttpServer server;
    server.SetResponse("/form",
                       ScriptedResponse::Status(303, "See Other").Header("Location", "/done"));
    server.SetResponse("/done", ScriptedResponse::Body("ok"));
    HttpRequest request;
    request.method = "POST";
    request.url = server.Url("/form");
    request.body = "a=1";
    const HttpResponse answer = Send(GetParam(), request);
    // These two are ASSERTs because the lines below index the second request, which exists only if
    // the redirect was followed.
    ASSERT_TRUE(answer.Ok()) << answer.errorText;
    ASSERT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(server.Requests()[1].method, "GET");
    // The form data must go with the POST and not be repeated in the GET.
    EXPECT_TRUE(server.Requests()[1].body.empty());
}

// Runs each test above twice. The lambda turns the parameter into a readable suffix, so a failure
// shows which entry point it came from.
INSTANTIATE_TEST_SUITE_P(ClientAndFetch, HttpRedirect, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Fetch" : "Client"; });

}  // namespace
