// Answers no real catalog service gives: huge in records though small in bytes, bad list
// elements, redirects to other addresses, tokens of many kilobytes. Each is refused or read
// safely, and reading never holds up the frame loop.
#include <algorithm>
#include <chrono>

#include "NetWorkFixture.h"
#include "service/JsonModule.h"

namespace net_test {
namespace {

// Begins each test with a booted session and offers one request, Children, whose result tells a
// refused answer from an empty one.
class HostileAnswerTest : public NetWorkTest {
  protected:
    void SetUp() override {
        NetWorkTest::SetUp();
        Boot();
        // A fatal failure in SetUp makes the framework skip the test body, so later token
        // comparisons always start from this value.
        ASSERT_EQ(net->token, "Bearer acc-1");
    }
    // The category children of 1, as GetStuffsChild hands them on; none when not called back.
    std::optional<std::vector<std::int32_t>> Children() {
        // Stays without a value when the callback never runs. An answer with no records gives an
        // empty vector instead, because emplace comes before the loop.
        std::optional<std::vector<std::int32_t>> ids;
        Run(net->GetStuffsChild(
            [&](NetWork::Answer<JsonData::Stuffs> a, const NetWork::Item&) {
                ids.emplace();
                for (const auto& d : *a->data) ids->push_back(d.CategoryId);
            },
            1, {}, std::nullopt));
        return ids;
    }
};

// Builds an answer with n copies of one element: 3 and "{}" give {"data":[{},{},{}]}.
std::string ListOf(std::size_t n, const std::string& element) {
    std::string json = R"({"data":[)";
    // Room for each element with a comma and for the closing "]}". For 100,001 times "{}" that is
    // 9 + 300,003 + 2 = 300,014 bytes, one more than needed, as the first element has no comma.
    json.reserve(json.size() + n * (element.size() + 1) + 2);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) json += ',';
        json += element;
    }
    return json + "]}";
}

TEST_F(HostileAnswerTest, AnAnswerHugeInRecordsIsRefusedWithTheErrorPanel) {
    // 100,001 empty records: 300 KB on the wire.
    server->SetResponse("/api/service/stuffs-child", ScriptedResponse::Body(ListOf(100001, "{}")));
    EXPECT_FALSE(Children());
    EXPECT_TRUE(Shown("ErrorPanel"));
    EXPECT_EQ(ErrorText(), "服务器返回的数据无法读取！");
    // Indexes start at 0, so data[100000] is the 100,001st element, the first one over the limit.
    EXPECT_TRUE(
        Logged("/api/service/stuffs-child: unreadable answer: data[100000]: more than "
               "100000 elements in one list"))
        << LogText();

    // Deep nesting is refused the same way.
    net->CloseWinError(nullptr);
    // The brackets are balanced and "data" is a valid empty list, so depth alone is the reason for
    // refusal, even though it lies outside the list being read.
    server->SetResponse("/api/service/stuffs-child",
                        ScriptedResponse::Body(R"({"data":[],"x":)" + std::string(5000, '[') +
                                               std::string(5000, ']') + "}"));
    EXPECT_FALSE(Children());
    EXPECT_TRUE(Shown("ErrorPanel"));
    EXPECT_TRUE(Logged("nested deeper than 32 levels")) << LogText();
}

TEST_F(HostileAnswerTest, AnswersAreReadOffTheFrameLoop) {
    // A large valid answer: reading it on the main thread would hold one frame for as long as
    // the whole read takes.
    const std::string body = ListOf(
        100000,
        R"({"CategoryId":7,"ParentId":"1","CategoryName":"名称名称名称名称","CategoryName_English":)"
        R"("a name of some length","Sort":3,"ImgUrl":"/Image/category/C017.png","Extra":[1,2,3]})");
    JsonData::Stuffs probe;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(JsonModule::Read(body, probe));
    const auto readTime = std::chrono::steady_clock::now() - start;
    // Below this the test could not tell a read from noise: at 40 ms the bound for a frame is 20
    // ms, which an ordinary hiccup might reach.
    ASSERT_GT(readTime, std::chrono::milliseconds(40)) << "the answer reads too fast to tell";

    server->SetResponse("/api/service/stuffs-child", ScriptedResponse::Body(body));
    std::chrono::steady_clock::duration longest{};
    auto last = std::chrono::steady_clock::now();
    // The pump runs once a frame and keeps the longest gap between two runs, so work anywhere in a
    // frame counts.
    const int pump = harness->scene().AddFramePump([&] {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    std::size_t count = 0;
    net->Create(net->GetStuffsChild(
        [&](NetWork::Answer<JsonData::Stuffs> a, const NetWork::Item&) { count = a->data->size(); },
        1, {}, std::nullopt));
    ASSERT_TRUE(Settle(60));
    harness->RunFrames(1);  // the pump measures a frame once the next one begins
    // The pump refers to local variables of this test and must be gone before they are.
    harness->scene().RemoveFramePump(pump);
    EXPECT_EQ(count, 100000u);
    // A read on the main thread would make one frame last at least about as long as readTime. Half
    // of it leaves room on both sides: a read of 200 ms allows frames under 100 ms.
    EXPECT_LT(longest, readTime / 2)
        << "longest frame " << std::chrono::duration<double, std::milli>(longest).count()
        << " ms, read " << std::chrono::duration<double, std::milli>(readTime).count() << " ms";
}

TEST_F(HostileAnswerTest, ListElementsThatAreNotRecordsAreSkippedWithALogLine) {
    server->SetResponse(
        "/api/service/stuffs-child",
        ScriptedResponse::Body(R"({"data":[{"CategoryId":3},null,7,[{"CategoryId":9}],)"
                               R"({"CategoryId":4}]})"));
    // The 9 is missing because a nested list is skipped whole, not flattened. Log lines count
    // positions in the answer as sent, so the record with 4 is data[4] though it comes second
    // here.
    EXPECT_EQ(Children(), (std::vector<std::int32_t>{3, 4}));
    EXPECT_FALSE(Shown("ErrorPanel"));
    for (const char* line : {"/api/service/stuffs-child: data[1]: null where a record belongs; "
                             "element skipped",
                             "/api/service/stuffs-child: data[2]: a number where a record "
                             "belongs; element skipped",
                             "/api/service/stuffs-child: data[3]: an array where a record "
                             "belongs; element skipped"})
        EXPECT_TRUE(Logged(line)) << line << "\n" << LogText();
}

TEST_F(HostileAnswerTest, ServiceRequestsFollowNoRedirect) {
    // Another origin that would collect whatever a redirect brings it.
    RecordingHttpServer elsewhere;
    // The answer carries a customer id, so a login redirect that was followed would have something
    // to bring into the session.
    elsewhere.SetDefaultResponse(ScriptedResponse::Body(R"({"data":{"CustomerID":"9"}})"));
    const auto to = [&](const std::string& path) {
        // 307 tells a client to repeat the same method and body, so following it would send the
        // user name and password to the other server.
        return ScriptedResponse::Status(307, "Temporary Redirect")
            .Header("Location", elsewhere.Url(path));
    };
    server->SetResponse("/api/service/login", to("/api/service/login"));
    std::vector<bool> answers;
    Run(net->PostLogin([&](bool b) { answers.push_back(b); }, "ann", "secret-pw"));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(ErrorText(), "HTTP/1.1 307 Temporary Redirect");
    EXPECT_EQ(JsonData::cid, 0);

    server->SetResponse("/api/service/token", to("/api/service/token"));
    net->CloseWinError(nullptr);
    net->GetToke();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ErrorText(), "HTTP/1.1 307 Temporary Redirect");
    EXPECT_EQ(net->token, "Bearer acc-1");

    // A same-origin redirect is not followed either: a 3xx is never an answer.
    server->SetResponse("/api/service/stuffs-child",
                        ScriptedResponse::Status(302, "Found").Header("Location", "/elsewhere"));
    net->CloseWinError(nullptr);
    EXPECT_FALSE(Children());
    EXPECT_EQ(ErrorText(), "HTTP/1.1 302 Found");
    EXPECT_TRUE(RequestsTo("/elsewhere").empty());
    // Checked last so that it covers both the login and the token redirect: neither reached the
    // other server.
    EXPECT_EQ(elsewhere.RequestCount(), 0u);
}

TEST_F(HostileAnswerTest, TokensLongerThanFourKilobytesAreAFailedTokenRequest) {
    const std::size_t limit = NetWork::kMaxTokenBytes;
    // The limit holds for each token alone: 4097 bytes in either one is refused, while two of
    // 4096, 8192 together, are taken. The accepted pair comes last because the request after the
    // loop relies on it.
    const struct {
        const char* name;
        std::string access, refresh;
        bool taken;
    } cases[] = {
        {"20 MB access token", std::string(20u << 20, 'a'), "r", false},
        {"access token one byte over", std::string(limit + 1, 'b'), "r", false},
        {"refresh token one byte over", "acc-3", std::string(limit + 1, 'c'), false},
        {"both at the limit", std::string(limit, 'd'), std::string(limit, 'e'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The token is optional. Taking it anew for each case shows that a refusal keeps whatever
        // was in use just before.
        const std::string before = net->token.value_or("");
        server->SetResponse("/api/service/token",
                            ScriptedResponse::Body(TokenBody(c.access, c.refresh)));
        net->CloseWinError(nullptr);
        net->GetToke();
        // A longer wait than usual, as the first answer is over 20 MB.
        ASSERT_TRUE(Settle(30));
        if (c.taken) {
            EXPECT_EQ(net->token, "Bearer " + c.access);
            EXPECT_FALSE(Shown("ErrorPanel"));
            continue;
        }
        // In the third case the access token is short enough by itself, but it is not taken
        // either: the pair is replaced together or not at all.
        EXPECT_EQ(net->token, before);
        EXPECT_TRUE(Shown("ErrorPanel"));
        EXPECT_EQ(ErrorText(), "服务器返回的数据无法读取！");
        EXPECT_TRUE(Logged("/api/service/token: the answer's tokens are longer than 4096 bytes"));
    }
    // Requests after the refused ones work with the token in use.
    Run(net->GetCompany(nullptr));
    // The header carries the full token of the last case, 7 + 4096 = 4103 characters, uncut.
    EXPECT_EQ(RequestsTo("/api/service/GetCompany").at(0).Header("Authorization"),
              "Bearer " + std::string(limit, 'd'));
}

}  // namespace
}  // namespace net_test
