// Bad input from the network: refused connections, unknown hosts, a service that never
// answers, HTTP errors with HTML bodies, answers cut short, malformed or wrongly shaped JSON,
// a 50 MB answer, bytes that are not UTF-8. Each ends in the error panel or in the no-callback
// path, leaves the session as it was, and never crashes.
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "NetWorkFixture.h"

namespace net_test {
namespace {

// A loopback port with nothing listening on it.
int ClosedPort() {
    // Binding to port 0 makes the kernel pick a free port. The socket never listens, and closing
    // it leaves that number with nobody behind it, so a connection to it is refused at once
    // instead of running into a time-out.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // getsockname overwrites the address with the one really bound, which is the only way to learn
    // the port the kernel chose. The length goes in as the room available and comes back as the
    // size used.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    // sin_port is in network byte order. Port 8080 is stored as the bytes 1F 90, which a
    // little-endian machine would read as 36895 without the conversion.
    return ntohs(a.sin_port);
}

// Starts each test from a booted session with known marker values in it, so that a failed answer
// which writes or resets anything shows up in ExpectSessionUntouched.
class FailureTest : public NetWorkTest {
  protected:
    void SetUp() override {
        NetWorkTest::SetUp();
        Boot();
        // The markers differ from a fresh session, where cid is 0, and are set after Boot so that
        // nothing in the start-up can replace them.
        JsonData::cid = 5;
        JsonData::Filterproducts = "fp";
    }
    // The session tables a failed answer must not touch.
    void ExpectSessionUntouched() {
        EXPECT_EQ(JsonData::cid, 5);
        EXPECT_EQ(JsonData::Filterproducts, "fp");
        // A category answer that reads well fills these dictionaries, so empty ones prove that no
        // part of a failed answer was stored.
        EXPECT_TRUE(JsonData::chineseDic.empty());
        EXPECT_TRUE(JsonData::englishDic.empty());
        EXPECT_TRUE(JsonData::informations.empty());
        EXPECT_EQ(net->token, "Bearer acc-1");
    }
};

TEST_F(FailureTest, ConnectionRefused) {
    // The address changes only after Boot has fetched its token from the working server, so the
    // client holds a session when the connection is refused.
    JsonData::IP = "http://127.0.0.1:" + std::to_string(ClosedPort());
    bool called = false;
    Run(net->GetTrends([&](auto) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(Shown("ErrorPanel"));
    // The first letter is left out so that both "Connection" and "connect" match.
    EXPECT_NE(ErrorText().find("onnect"), std::string::npos) << ErrorText();
    EXPECT_TRUE(Shown("InLoading"));
    // The log line is the request path, a colon and the very text the panel shows.
    EXPECT_TRUE(Logged("/api/service/Trends-List: " + ErrorText()));

    // The token request the same way: the old token stays.
    net->GetToke();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextAt("LoginUI/Log"), "服务器连接错误！");
    ExpectSessionUntouched();
}

// A plain TEST, because the fixture would start a local server in this process. The child builds
// its own client and sends its findings through a pipe as one string, since expectations that fail
// in a child never reach the parent's test result.
TEST(NetWorkUnknownHost, TokenAndQueryFailWithTheResolversText) {
    // In a child process with a network namespace of its own: no name server is reachable,
    // so the look-up fails without a packet leaving the machine.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // This stays the answer when unshare is refused, as it is for a process without the needed
        // privilege, and the parent then skips the test.
        std::string report = "SKIP";
        if (::unshare(CLONE_NEWNET) == 0) {
            // Components, log setting and base address come before the panels are loaded, because
            // the client starts its token request by itself in the first frames. Names under
            // .invalid are reserved and never resolve.
            RegisterServiceComponents();
            shell::RegisterShellComponents();
            platform::Log::SetStderr(false);
            NetWork::SetDefaultBaseAddress("http://catalog.example.invalid");
            host::Harness harness;
            host::ViewObject* root = harness.LoadJson(kPanels);
            NetWork* net = root ? root->GetComponent<NetWork>() : nullptr;
            if (!net) {
                report = "no client";
            } else {
                auto settle = [&] {
                    // The turn limit matters to the parent, which blocks in read until the child
                    // ends: a task that never finishes gives a failing report instead of a hanging
                    // test.
                    for (int i = 0; i < 20000 && harness.scene().tasks().Count() > 0; ++i) {
                        harness.RunFrames(1);
                        platform::HttpClient::Main().Wait(2);
                    }
                };
                harness.RunFrames(1);
                settle();
                // The token error is copied now because the query below writes to the same text
                // field.
                report = "token:" + net->errorUI->text + "|log:" + net->loginLog->text;
                bool called = false;
                net->Create(net->GetCompany([&](auto) { called = true; }));
                settle();
                report += "|query:" + net->errorUI->text + (called ? "|called" : "");
                // The bar in front keeps the two words apart: a search for "|panel" does not match
                // "|nopanel".
                report += net->errorObj->activeSelf() ? "|panel" : "|nopanel";
            }
        }
        // The harness is already destroyed here, as its block has ended. The _exit that follows
        // keeps the child from running the remaining tests, static destructors and the output
        // buffers it inherited from the fork.
        [[maybe_unused]] const auto n = ::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its own write end first. Otherwise read would never see the end of the
    // pipe and the loop below would not finish.
    std::string report;
    char buffer[1024];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    ::close(fds[0]);
    // Reaps the child. The status is not looked at: a child that dies before writing leaves an
    // empty report, which fails the searches below.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (report == "SKIP") GTEST_SKIP() << "no network namespace for this process";
    EXPECT_NE(report.find("token:Could not resolve host: catalog.example.invalid"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("|log:服务器连接错误！"), std::string::npos) << report;
    EXPECT_NE(report.find("|query:Could not resolve host"), std::string::npos) << report;
    EXPECT_EQ(report.find("|called"), std::string::npos) << report;
    EXPECT_NE(report.find("|panel"), std::string::npos) << report;
}

TEST_F(FailureTest, AServiceThatNeverAnswersTimesOutWhereATimeOutIsSet) {
    // The override shortens time-outs that a request already has and gives none to a request
    // without one, as the next test shows.
    NetWork::timeoutOverrideSeconds = 0.4;
    server->SetDefaultResponse(ScriptedResponse::Failing(Mode::Hang));
    // The token path gets its own hanging response, since the default serves only paths that have
    // none.
    server->SetResponse("/api/service/token", ScriptedResponse::Failing(Mode::Hang));
    int called = 0;
    // Takes any arguments, so one counter fits callbacks of different shapes.
    auto count = [&](auto&&...) { ++called; };
    // Each case holds a function that makes the task, not the task itself, so a request begins
    // only when its turn comes.
    const struct {
        const char* name;
        std::function<host::Task()> start;
    } cases[] = {
        {"GetTrends", [&] { return net->GetTrends(count); }},
        {"PostProductModel", [&] { return net->PostProductModel(count, 3); }},
        {"GetStuffs", [&] { return net->GetStuffs(); }},
        {"ShowColorCard", [&] { return net->ShowColorCard(count, 5); }},
        {"PostMaterial", [&] { return net->PostMaterial(5, 1); }},
        {"PostLogin",
         [&] { return net->PostLogin([&](bool b) { called += b ? 100 : 1; }, "u", "p"); }},
        {"token", [&] { return net->Post([&](bool b) { called += b ? 100 : 1; }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the panel of the case before, so that a shown panel belongs to this one.
        net->CloseWinError(nullptr);
        called = 0;
        net->Create(c.start());
        ASSERT_TRUE(Settle(20));
        EXPECT_TRUE(Shown("ErrorPanel"));
        EXPECT_NE(ErrorText().find("timed out"), std::string::npos) << ErrorText();
        // The two login-like requests report failure through their callback, the others do not
        // call back. A false adds 1 and a true adds 100, so a total of 1 means exactly one false:
        // two of them would give 2, a true at least 100.
        const bool login = std::string(c.name) == "PostLogin" || std::string(c.name) == "token";
        EXPECT_EQ(called, login ? 1 : 0);
    }
    ExpectSessionUntouched();
}

TEST_F(FailureTest, TheTwoQueriesWithoutATimeOutWaitOn) {
    NetWork::timeoutOverrideSeconds = 0.3;
    server->SetDefaultResponse(ScriptedResponse::Failing(Mode::Hang));
    int called = 0;
    net->Create(net->PostMaterialModel([&](auto) { ++called; }, 12, 0, 0, 0, "", 0));
    net->Create(net->PostColorCard([&](auto) { ++called; }, 46, 47, 0));
    net->Create(net->GetTrends([&](auto) { ++called; }));  // this one has a time-out
    // Three queries plus the token request that Boot made. Waiting for all four makes sure the
    // silent ones have reached the server before time is measured.
    ASSERT_TRUE(Pump([&] { return server->RequestCount() == 3 + 1; }));
    const auto start = std::chrono::steady_clock::now();
    // This panel comes from GetTrends. It is closed again so that the long wait below can only see
    // a new one.
    EXPECT_TRUE(Pump([&] { return Shown("ErrorPanel"); }));
    net->CloseWinError(nullptr);
    // Well past the time-out the other two still wait, with no panel and no callback.
    EXPECT_FALSE(Pump([&] { return Shown("ErrorPanel"); }, 1.5));
    // Proves that the wait ran its full 1.5 seconds, five times the time-out of 0.3, and did not
    // end early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    // The two tasks left are the queries without a time-out; the one for GetTrends has ended.
    EXPECT_EQ(harness->scene().tasks().Count(), 2u);
    EXPECT_EQ(called, 0);
}

TEST_F(FailureTest, HttpErrorStatusesWithHtmlBodies) {
    const struct {
        int status;
        const char* reason;
    } cases[] = {{401, "Unauthorized"}, {404, "Not Found"}, {500, "Internal Server Error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server->SetDefaultResponse(
            ScriptedResponse::Status(c.status, c.reason,
                                     "<!DOCTYPE html><html><body><h1>Error</h1></body></html>")
                .Header("Content-Type", "text/html; charset=utf-8"));
        net->CloseWinError(nullptr);
        bool called = false;
        Run(net->GetCpmpanyInformation([&](auto, auto&) { called = true; }, {}));
        EXPECT_FALSE(called);
        // The panel gets the status line, such as "HTTP/1.1 404 Not Found", and nothing of the
        // HTML body.
        EXPECT_EQ(ErrorText(), "HTTP/1.1 " + std::to_string(c.status) + " " + c.reason);
        Run(net->GetStuffs());
        EXPECT_TRUE(Shown("ErrorPanel"));
    }
    ExpectSessionUntouched();
}

TEST_F(FailureTest, AnswersCutShort) {
    // Trailing spaces are legal in JSON, so the whole body would read well and a failure can only
    // come from the cut.
    const std::string body =
        R"({"data":[{"CategoryId":1,"CategoryName":"a"}]})" + std::string(4000, ' ');
    const ScriptedResponse cases[] = {
        ScriptedResponse::Failing(Mode::CloseMidBody, 20, body),
        ScriptedResponse::Failing(Mode::SendBytesThenClose, 10, body),
        ScriptedResponse::Failing(Mode::DropImmediately),
    };
    for (const auto& c : cases) {
        server->SetDefaultResponse(c);
        net->CloseWinError(nullptr);
        // Cleared so that the check for a message below cannot be met by text from an earlier
        // case.
        net->errorUI->text.clear();
        Run(net->GetStuffs());
        EXPECT_TRUE(Shown("ErrorPanel"));
        EXPECT_FALSE(ErrorText().empty());
    }
    // A body that ends early without a length is read as it came: not valid JSON.
    server->SetDefaultResponse(
        ScriptedResponse::Body(R"({"data":[{"CategoryId":1,"Catego)").WithoutLength());
    net->CloseWinError(nullptr);
    Run(net->GetStuffs());
    EXPECT_TRUE(Shown("ErrorPanel"));
    // The transfer itself succeeded here, so the text is the client's own message for unreadable
    // data. The cases above only need some text, as the transport words it.
    EXPECT_EQ(ErrorText(), "服务器返回的数据无法读取！");
    ExpectSessionUntouched();
}

TEST_F(FailureTest, MalformedAndWronglyShapedJson) {
    // Faults in a field are named by their path: a good first record and a bad second one give
    // "data[1].Sort". The last body never closes its 40 brackets, yet the depth limit is reported,
    // because it is reached before the missing ends are noticed.
    const struct {
        std::string body;
        const char* why;  // part of the logged reason
    } cases[] = {
        {R"({"data":[{"CategoryId":1,)", "not valid JSON"},
        {"<html>not json</html>", "not valid JSON"},
        {"", "not valid JSON"},
        {"[1,2,3]", "expected an object"},
        {R"({"data":{"CategoryId":1}})", "data"},
        {R"({"data":[{"CategoryId":"12","CategoryName":"x"}]})", "data[0].CategoryId"},
        {R"({"data":[{"CategoryId":null}]})", "data[0].CategoryId"},
        {R"({"data":[{"CategoryId":1.5}]})", "data[0].CategoryId"},
        {R"({"data":[{"CategoryId":1},{"CategoryId":2,"Sort":true}]})", "data[1].Sort"},
        {R"({"data":[[{"CategoryId":1}]],"x":[)" + std::string(40, '[') + "]}", "nested deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server->SetDefaultResponse(ScriptedResponse::Body(c.body));
        net->CloseWinError(nullptr);
        // The log grows over all cases, so only lines added after this point may count for this
        // one.
        const size_t logged = Log().size();
        bool called = false;
        Run(net->GetStuffs());
        Run(net->GetStuffsChild([&](auto, auto&) { called = true; }, 1, {}, std::nullopt));
        EXPECT_FALSE(called);
        EXPECT_TRUE(Shown("ErrorPanel"));
        EXPECT_EQ(ErrorText(), "服务器返回的数据无法读取！");
        const auto lines = Log();
        // rfind with position 0 tests for a prefix: one new line must start with the request path
        // and also contain the expected reason.
        EXPECT_TRUE(std::any_of(lines.begin() + static_cast<long>(logged), lines.end(),
                                [&](const std::string& l) {
                                    return l.rfind("/api/service/stuffs: ", 0) == 0 &&
                                           l.find(c.why) != std::string::npos;
                                }))
            << LogText();
    }
    // In English the panel says the same in English.
    JsonData::isChinese = false;
    // The server still gives the last body of the table, so the same failure comes again with only
    // the language changed.
    Run(net->GetStuffs());
    EXPECT_EQ(ErrorText(), "The server's answer could not be read!");
    ExpectSessionUntouched();
}

TEST_F(FailureTest, UnreadableTokenAndLoginAnswers) {
    // A token answer that does not read, or carries no token, changes nothing.
    for (const char* body : {"{", R"({"access_token":["a"]})", R"({"token_type":"bearer"})",
                             R"({"access_token":""})", "[]"}) {
        SCOPED_TRACE(body);
        server->SetResponse("/api/service/token", ScriptedResponse::Body(body));
        net->loginLog->text.clear();
        std::vector<bool> got;
        Run(net->Post([&](bool b) { got.push_back(b); }));
        // Comparing the whole list checks the value and that the callback ran exactly once.
        EXPECT_EQ(got, std::vector<bool>{false});
        EXPECT_EQ(net->token, "Bearer acc-1");
        // The refresh token is checked too, so that a bad answer cannot replace one half of the
        // pair.
        EXPECT_EQ(net->refresh, "ref-1");
        EXPECT_TRUE(Shown("ErrorPanel"));
    }
    // A login answer of the wrong shape: false, loading hidden, session unchanged.
    for (const char* body : {R"({"data":"x"})", R"({"data":{"Sex":"1"}})",
                             R"({"data":{"Viewguideprice":null}})", "[]"}) {
        SCOPED_TRACE(body);
        server->SetResponse("/api/service/login", ScriptedResponse::Body(body));
        std::vector<bool> got;
        Run(net->PostLogin([&](bool b) { got.push_back(b); }, std::string("u"), std::string("p")));
        EXPECT_EQ(got, std::vector<bool>{false});
        EXPECT_FALSE(Shown("Loading"));
    }
    // None of the failed logins went on to request the categories.
    EXPECT_TRUE(RequestsTo("/api/service/stuffs").empty());
    ExpectSessionUntouched();
}

TEST_F(FailureTest, AFiftyMegabyteAnswerFailsCleanly) {
    // 50u << 20 is 52,428,800 bytes.
    server->SetDefaultResponse(ScriptedResponse::Failing(Mode::HugeBody, 50u << 20));
    bool called = false;
    Run(net->PostMaterialModel([&](auto) { called = true; }, 1, 0, 0, 0, "", 0));
    EXPECT_FALSE(called);
    EXPECT_TRUE(Shown("ErrorPanel"));
    EXPECT_NE(ErrorText().find("larger than the limit"), std::string::npos) << ErrorText();
    EXPECT_TRUE(Shown("InLoading"));
    ExpectSessionUntouched();
}

TEST_F(FailureTest, BytesThatAreNotUtf8AreRepaired) {
    server->SetResponse(
        "/api/service/stuffs",
        ScriptedResponse::Body("{\"data\":[{\"CategoryId\":5,\"CategoryName\":"
                               "\"\xff\xfe ab\",\"CategoryName_English\":\"e\xc3\"}]}"));
    Run(net->GetStuffs());
    EXPECT_FALSE(Shown("ErrorPanel"));
    // Fatal on failure, because the subscripts below would otherwise work on a missing entry. The
    // key is the CategoryId as text.
    ASSERT_TRUE(JsonData::chineseDic.contains("5"));
    // FF and FE can never occur in UTF-8, so each becomes its own U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(JsonData::chineseDic["5"], "\xEF\xBF\xBD\xEF\xBF\xBD ab");
    // C3 opens a two-byte sequence but a quote follows. Only the C3 is replaced; swallowing the
    // quote too would leave the JSON string open.
    EXPECT_EQ(JsonData::englishDic["5"], "e\xEF\xBF\xBD");

    server->SetResponse("/api/service/Trends-List",
                        ScriptedResponse::Body("{\"data\":[{\"Title\":\"\x80\"}]}"));
    JsonData::String title;
    Run(net->GetTrends([&](auto a) { title = a->data->at(0).Title; }));
    // 80 is a continuation byte with no lead byte before it, so it also becomes one U+FFFD.
    EXPECT_EQ(title, "\xEF\xBF\xBD");
}

TEST_F(FailureTest, ATaskEndsWithTheClient) {
    server->SetDefaultResponse(ScriptedResponse::Failing(Mode::Hang));
    bool called = false;
    net->Create(net->GetTrends([&](auto) { called = true; }));
    // Boot's token request and this query make two. Destroying the client earlier could miss the
    // case of a transfer under way.
    ASSERT_TRUE(Pump([&] { return server->RequestCount() == 2; }));
    host::Destroy(root);
    // Destruction is given two frames to go through before the tasks and transfers are counted.
    harness->RunFrames(2);
    EXPECT_EQ(harness->scene().tasks().Count(), 0u);
    EXPECT_EQ(NetWork::GetInstance(), nullptr);
    EXPECT_EQ(platform::HttpClient::Main().InFlight(), 0u);  // the transfer was abandoned
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace net_test
