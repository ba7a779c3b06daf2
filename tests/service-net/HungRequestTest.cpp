// Requests that never answer: the cancel control on `loading`, Escape while it is up, and the
// connect time-out that bounds even the requests without a time-out.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NetWorkFixture.h"
#include "host/Input.h"

namespace net_test {
namespace {

class HungRequestTest : public NetWorkTest {
  protected:
    void SetUp() override {
        NetWorkTest::SetUp();
        NetWork::cancelDelayOverrideSeconds = 0.2;
    }
    // Runs frames of scene time (the cancel delay counts scene time).
    void Wait(double seconds) { harness->Advance(seconds); }
};

TEST_F(HungRequestTest, TheCancelControlAbandonsALoginThatNeverAnswers) {
    Boot();
    server->SetResponse("/api/service/login", ScriptedResponse::Failing(Mode::Hang));
    const struct {
        bool chinese;
        const char* label;
    } languages[] = {{true, "取消"}, {false, "Cancel"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.label);
        JsonData::isChinese = language.chinese;
        std::vector<bool> answers;
        net->Create(net->PostLogin([&](bool b) { answers.push_back(b); }, "ann", "pw"));
        EXPECT_TRUE(net->IsLoadingWaitPending());
        Wait(0.1);
        EXPECT_TRUE(Shown("Loading"));
        EXPECT_FALSE(Shown("Loading/Cancel"));  // not before the delay
        Wait(0.2);
        ASSERT_TRUE(Shown("Loading/Cancel"));
        EXPECT_EQ(TextAt("Loading/Cancel/Text"), language.label);
        ASSERT_TRUE(harness->Click("Loading/Cancel").ok) << harness->Click("Loading/Cancel").error;
        harness->RunFrames(2);
        EXPECT_EQ(answers, std::vector<bool>{false});  // the form takes clicks again
        EXPECT_FALSE(Shown("Loading"));
        EXPECT_FALSE(Shown("Loading/Cancel"));
        EXPECT_FALSE(Shown("ErrorPanel"));
        EXPECT_EQ(harness->scene().tasks().Count(), 0u);
        EXPECT_FALSE(net->IsLoadingWaitPending());
        EXPECT_EQ(JsonData::cid, 0);
    }
    EXPECT_TRUE(Logged("/api/service/login: abandoned by the user"));
}

// A wait that ends takes its control with it, even when the next one starts before another
// frame's update ran.
TEST_F(HungRequestTest, TheControlOfAnEndedWaitDoesNotStayForTheNext) {
    // The first token request answers late enough for its control to show.
    server->SetResponse("/api/service/token", ScriptedResponse::Body(kTokenBody).Delay(400));
    harness->RunFrames(1);
    ASSERT_TRUE(Pump([&] { return Shown("Loading/Cancel"); }));
    ASSERT_TRUE(Settle());  // the answer came: the task ended after this frame's update
    server->SetResponse("/api/service/login", ScriptedResponse::Failing(Mode::Hang));
    net->Create(net->PostLogin([](bool) {}, "ann", "pw"));
    harness->RunFrames(1);
    EXPECT_TRUE(net->IsLoadingWaitPending());
    EXPECT_FALSE(Shown("Loading/Cancel"));  // the new wait is younger than the delay
    Wait(0.3);
    EXPECT_TRUE(Shown("Loading/Cancel"));
}

TEST_F(HungRequestTest, AbandoningTheFirstTokenRequestLeavesTheRetry) {
    server->SetResponse("/api/service/token", ScriptedResponse::Failing(Mode::Hang));
    harness->RunFrames(1);
    ASSERT_TRUE(Shown("Loading"));
    Wait(0.3);
    ASSERT_TRUE(Shown("Loading/Cancel"));
    ASSERT_TRUE(harness->Click("Loading/Cancel").ok);
    harness->RunFrames(2);
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_TRUE(Shown("LoginUI"));
    EXPECT_EQ(TextAt("LoginUI/Log"), "服务器连接错误！");
    EXPECT_TRUE(Shown("ErrorPanel"));
    EXPECT_EQ(ErrorText(), "请求已取消。");
    EXPECT_FALSE(net->token);

    // The retry connects once the service answers.
    server->SetResponse("/api/service/token", ScriptedResponse::Body(kTokenBody));
    ASSERT_TRUE(harness->Click("ErrorPanel/Fresh").ok);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(net->token, "Bearer acc-1");
    EXPECT_FALSE(Shown("LoginUI"));
    EXPECT_FALSE(Shown("Loading"));
}

TEST_F(HungRequestTest, EscapeWhileTheIndicatorIsUpAbandonsTheRequest) {
    Boot();
    server->SetResponse("/api/service/UserRegistration", ScriptedResponse::Failing(Mode::Hang));
    bool called = false;
    net->Create(net->PostRegister([&](const JsonData::String&) { called = true; }, {}));
    harness->RunFrames(1);
    ASSERT_TRUE(net->IsLoadingWaitPending());
    harness->user().PressKey(host::Key::Escape);
    harness->RunFrames(2);
    EXPECT_FALSE(net->IsLoadingWaitPending());
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_EQ(harness->scene().tasks().Count(), 0u);
    EXPECT_FALSE(called);
    // That Escape was the request's: it did not also ask to quit.
    EXPECT_FALSE(Shown("QuitWin"));
    // With nothing waiting, Escape at the top asks before quitting.
    harness->user().PressKey(host::Key::Escape);
    harness->RunFrames(1);
    EXPECT_TRUE(Shown("QuitWin"));
}

TEST_F(HungRequestTest, AnAnswerBeforeTheDelayNeverShowsTheControl) {
    Boot();
    server->SetResponse("/api/service/login",
                        ScriptedResponse::Body(R"({"data":{"CustomerID":"5"}})"));
    std::vector<bool> answers;
    Run(net->PostLogin([&](bool b) { answers.push_back(b); }, "ann", "pw"));
    EXPECT_EQ(answers, std::vector<bool>{true});
    Wait(0.5);
    EXPECT_FALSE(Shown("Loading/Cancel"));
    EXPECT_FALSE(net->IsLoadingWaitPending());
}

// A listening socket whose accept queue is full: connections to it hang in their handshake.
class FullListener {
  public:
    FullListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(c, F_SETFL, O_NONBLOCK);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers_.push_back(c);
        }
    }
    ~FullListener() {
        for (int c : fillers_) ::close(c);
        ::close(fd_);
    }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

TEST_F(HungRequestTest, TheConnectTimeOutBoundsRequestsWithoutATimeOut) {
    Boot();
    NetWork::connectTimeoutOverrideSeconds = 0.5;
    FullListener listener;
    JsonData::IP = "http://127.0.0.1:" + std::to_string(listener.port());
    bool called = false;
    const auto start = std::chrono::steady_clock::now();
    net->Create(net->PostMaterialModel([&](auto) { called = true; }, 12, 0, 0, 0, "", 0));
    ASSERT_TRUE(Pump([&] { return Shown("ErrorPanel"); }, 20)) << "still connecting";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NE(ErrorText().find("onnect"), std::string::npos) << ErrorText();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace net_test
