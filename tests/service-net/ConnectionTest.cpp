// The connection layer: start-up, the token request and its schedule, the connecting screen,
// the error panel with retry and close, the base address setting.
#include "NetWorkFixture.h"

#include "host/Time.h"

namespace net_test {
namespace {

TEST_F(NetWorkTest, StartShowsTheConnectingScreenAndFetchesAToken) {
    // Set to a value other than the expected 1, so the check after the first frame proves that
    // starting resets it.
    NetWork::parentID = 7;
    // Just one frame, because the connecting screen and the indicator have to be seen before the
    // token's answer takes them down again.
    harness->RunFrames(1);
    // The token task's first step ran in the first frame: the indicator is up.
    EXPECT_TRUE(Shown("LoginUI"));
    EXPECT_TRUE(Shown("Loading"));
    EXPECT_EQ(NetWork::parentID, 1);
    EXPECT_EQ(JsonData::IP, server->BaseUrl());
    ASSERT_TRUE(Settle());

    // Starting sends the token request and nothing else; data requests wait for a caller.
    ASSERT_EQ(server->RequestCount(), 1u);
    const RecordedRequest r = server->Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/service/token");
    EXPECT_EQ(r.body, "grant_type=client_credentials&client_id=qoru");
    // Only Content-Type of the four common headers.
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(CommonHeaders(r), (Headers{{"Content-Type", "application/x-www-form-urlencoded"}}));

    EXPECT_EQ(net->token, "Bearer acc-1");
    EXPECT_EQ(net->refresh, "ref-1");
    EXPECT_FALSE(Shown("LoginUI"));
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_FALSE(Shown("ErrorPanel"));
    EXPECT_TRUE(Logged("服务器连接成功！"));
    // The log must report the connection without containing the token itself.
    EXPECT_FALSE(Logged("acc-1")) << LogText();
}

TEST_F(NetWorkTest, TokenIsRenewedEvery1200SecondsSilently) {
    Boot();
    ASSERT_EQ(RequestsTo("/api/service/token").size(), 1u);
    // A different token pair from here on, so the checks below can tell a renewed token from the
    // first one.
    server->SetResponse("/api/service/token", ScriptedResponse::Body(TokenBody("acc-2", "ref-2")));

    // The first renewal is due 1200 s after the first frame.
    harness->frameTime = 1.0f;
    // Steps of one second cover the wait in about 1200 frames instead of some 36000 at 1/30 s.
    // Subtracting the scene time already spent in Boot stops the clock close to 1199, just short
    // of the renewal.
    harness->Advance(1199 - host::Time::time());
    harness->frameTime = 1.0f / 30;
    harness->RunFrames(3);
    EXPECT_EQ(RequestsTo("/api/service/token").size(), 1u);
    // Still set from the first connection; the renewal clears it when it starts, which is what
    // keeps it silent.
    EXPECT_TRUE(net->isConnecting);
    // Takes the clock from about 1199.1 to 1200.6, past the moment the renewal is due.
    harness->Advance(1.5);
    // The renewal's first step has run: isConnecting is cleared and no indicator is shown.
    EXPECT_FALSE(net->isConnecting);
    EXPECT_FALSE(Shown("Loading"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(RequestsTo("/api/service/token").size(), 2u);
    EXPECT_EQ(net->token, "Bearer acc-2");
    EXPECT_EQ(net->refresh, "ref-2");
    EXPECT_FALSE(Shown("Loading"));

    // Later requests carry the new token; the refresh token never goes to the token endpoint.
    Run(net->GetCompany(nullptr));
    const auto company = RequestsTo("/api/service/GetCompany");
    ASSERT_EQ(company.size(), 1u);
    EXPECT_EQ(company[0].Header("Authorization"), "Bearer acc-2");
    EXPECT_EQ(company[0].Header("Postman-Token"), "ref-2");
    // Both token requests, the first and the renewal, have to look the same: the client
    // credentials in the body and neither of the two token headers.
    for (const auto& t : RequestsTo("/api/service/token")) {
        EXPECT_EQ(t.body, "grant_type=client_credentials&client_id=qoru");
        EXPECT_FALSE(t.Header("Postman-Token"));
        EXPECT_FALSE(t.Header("Authorization"));
    }

    harness->frameTime = 1.0f;
    // Another full interval brings exactly one more request, so the schedule repeats and does not
    // end after the first renewal.
    harness->Advance(1200);
    harness->frameTime = 1.0f / 30;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(RequestsTo("/api/service/token").size(), 3u);
}

TEST_F(NetWorkTest, TheRenewalIntervalIsASetting) {
    // Set before Boot so that the schedule starts out with it. The checks fall at about 4.5, 5.5
    // and 10.5 seconds, either side of the renewals at 5 and 10; Boot's own frames therefore have
    // to stay under half a second of scene time.
    NetWork::tokenIntervalOverrideSeconds = 5;
    Boot();
    harness->Advance(4.5);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(RequestsTo("/api/service/token").size(), 1u);
    harness->Advance(1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(RequestsTo("/api/service/token").size(), 2u);
    harness->Advance(5);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(RequestsTo("/api/service/token").size(), 3u);
}

TEST_F(NetWorkTest, FirstTokenFailureKeepsTheConnectingScreenAndRetryConnects) {
    int stops = 0;
    // Counts the calls of the download hook, which a retry has to make exactly once.
    NetWork::stopDownloads = [&] { ++stops; };
    server->SetResponse("/api/service/token",
                        ScriptedResponse::Status(500, "Internal Server Error", "<html>x</html>"));
    Boot();
    EXPECT_TRUE(Shown("LoginUI"));
    EXPECT_EQ(TextAt("LoginUI/Log"), "服务器连接错误！");
    EXPECT_TRUE(Shown("ErrorPanel"));
    EXPECT_EQ(ErrorText(), "HTTP/1.1 500 Internal Server Error");
    EXPECT_TRUE(Shown("Loading"));  // unchanged by the failure
    // The token is an optional and stays empty after a failed first request, so there is nothing
    // to mistake for a usable token.
    EXPECT_FALSE(net->token);
    EXPECT_TRUE(Logged("HTTP/1.1 500 Internal Server Error"));

    // Retry before the first renewal: the indicator shows, then the token arrives.
    server->SetResponse("/api/service/token", ScriptedResponse::Body(kTokenBody).Delay(300));
    // Puts both indicators into the opposite of the state the retry must leave, so the checks
    // after the click show a change and not a leftover. The answer is delayed by 300 ms so that it
    // cannot take the indicator down before these checks.
    net->inLoading->SetActive(true);
    net->loading->SetActive(false);
    ASSERT_TRUE(harness->Click("Connection/ErrorPanel/Fresh"));
    EXPECT_TRUE(Shown("Loading"));
    EXPECT_FALSE(Shown("ErrorPanel"));
    EXPECT_FALSE(Shown("InLoading"));
    // No renewal has run yet, so the flag is still set, and with it the retry shows the indicator.
    EXPECT_TRUE(net->isConnecting);
    EXPECT_EQ(stops, 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(RequestsTo("/api/service/token").size(), 2u);
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_FALSE(Shown("LoginUI"));
    EXPECT_EQ(net->token, "Bearer acc-1");
}

TEST_F(NetWorkTest, AfterARenewalTheFirstRetryIsSilentAndTheSecondShowsTheIndicator) {
    Boot();
    harness->frameTime = 1.0f;
    // A silent renewal fails: the panel shows, the connecting line is set, the old token stays.
    server->SetResponse("/api/service/token", ScriptedResponse::Status(503, "Service Unavailable"));
    // Scene time runs in one-second frames up to the renewal; the normal frame time is restored
    // before the requests are left to finish.
    harness->Advance(1200);
    harness->frameTime = 1.0f / 30;
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Shown("ErrorPanel"));
    EXPECT_EQ(ErrorText(), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(TextAt("LoginUI/Log"), "服务器连接错误！");
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_FALSE(Shown("LoginUI"));
    // A failed renewal replaces neither half of the pair, and the request below still goes out
    // with both old values.
    EXPECT_EQ(net->token, "Bearer acc-1");
    EXPECT_EQ(net->refresh, "ref-1");
    Run(net->GetTrends(nullptr));
    EXPECT_EQ(RequestsTo("/api/service/Trends-List").at(0).Header("Authorization"), "Bearer acc-1");
    EXPECT_EQ(RequestsTo("/api/service/Trends-List").at(0).Header("Postman-Token"), "ref-1");

    ASSERT_TRUE(harness->Click("Connection/ErrorPanel/Fresh"));
    EXPECT_FALSE(Shown("Loading"));  // isConnecting was still cleared
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Shown("ErrorPanel"));
    // The silent retry failed as well, so the panel is there to be clicked again. The indicator
    // now shows, so the silence lasts for a single retry after a renewal.
    ASSERT_TRUE(harness->Click("Connection/ErrorPanel/Fresh"));
    EXPECT_TRUE(Shown("Loading"));
    ASSERT_TRUE(Settle());
    // The first token, the failed renewal and the two retries.
    EXPECT_EQ(RequestsTo("/api/service/token").size(), 4u);
}

TEST_F(NetWorkTest, CloseHidesThePanelAndBothIndicators) {
    server->SetResponse("/api/service/token", ScriptedResponse::Status(404, "Not Found"));
    Boot();
    // Nothing in this test would show this indicator, so it is switched on by hand to give the
    // close button something to hide.
    net->inLoading->SetActive(true);
    ASSERT_TRUE(Shown("ErrorPanel"));
    ASSERT_TRUE(harness->Click("Connection/ErrorPanel/Close"));
    EXPECT_FALSE(Shown("ErrorPanel"));
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_FALSE(Shown("InLoading"));
    EXPECT_TRUE(Shown("LoginUI"));  // still not connected
    harness->RunFrames(5);
    EXPECT_EQ(server->RequestCount(), 1u);  // closing sends nothing
}

TEST_F(NetWorkTest, ConnectingMessageFollowsTheLanguage) {
    // Has to be set before Boot, since the message is written while the first token request fails.
    JsonData::isChinese = false;
    server->SetResponse("/api/service/token",
                        ScriptedResponse::Status(500, "Internal Server Error"));
    Boot();
    EXPECT_EQ(TextAt("LoginUI/Log"), "Server connection error!");
}

TEST_F(NetWorkTest, RetryWithoutTheDownloadHookStillWorks) {
    server->SetResponse("/api/service/token",
                        ScriptedResponse::Status(500, "Internal Server Error"));
    Boot();
    server->SetResponse("/api/service/token", ScriptedResponse::Body(kTokenBody));
    // Called directly with a null argument instead of through a click, so the retry has to manage
    // with neither the hook nor the clicked object.
    net->FreshWinError(nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(Shown("LoginUI"));
}

// Taken before any test installs another address.
const std::string kBuiltInAddress = NetWork::DefaultBaseAddress();

TEST(NetWorkSettings, DefaultBaseAddress) {
    EXPECT_EQ(kBuiltInAddress, VINTORELK_DEFAULT_SERVICE);
    const struct {
        const char* url;
        bool accepted;
        const char* installed;
    } cases[] = {
        {"http://127.0.0.1:9000", true, "http://127.0.0.1:9000"},
        {"https://catalog.example.com/", true, "https://catalog.example.com"},
        {"http://host:1//", true, "http://host:1"},
        {"ftp://host", false, nullptr},
        {"127.0.0.1:9000", false, nullptr},
        {"http://", false, nullptr},
        {"http://a b", false, nullptr},
        {"http://host/?x=1", false, nullptr},
        {"", false, nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress("http://before:1"));
        EXPECT_EQ(NetWork::SetDefaultBaseAddress(c.url), c.accepted) << c.url;
        EXPECT_EQ(NetWork::DefaultBaseAddress(), c.accepted ? c.installed : "http://before:1")
            << c.url;
    }
}

TEST_F(NetWorkTest, LoadConfigAlwaysInstallsTheDefault) {
    Boot();
    // Stands for an address changed at run time; LoadConfig must overwrite it with the default and
    // not keep it.
    JsonData::IP = "http://127.0.0.1:1";
    net->LoadConfig();
    EXPECT_EQ(JsonData::IP, server->BaseUrl());
    ASSERT_TRUE(Settle());
    // Loading the configuration also connects again, hence a second token request beside the one
    // from Boot.
    EXPECT_EQ(RequestsTo("/api/service/token").size(), 2u);
}

TEST_F(NetWorkTest, RegisteredFieldsResolveFromTheTemplate) {
    EXPECT_EQ(net->loginUI.Get(), root->Find("LoginUI"));
    EXPECT_EQ(net->loginLog.Get(), root->Find("LoginUI/Log")->GetComponent<host::Text>());
    // The error text and the error panel are separate fields: this one refers to the Text
    // component of a child, errorObj to the panel object that is shown and hidden.
    EXPECT_EQ(net->errorUI.Get(), root->Find("ErrorPanel/Text")->GetComponent<host::Text>());
    EXPECT_EQ(net->loading.Get(), root->Find("Loading"));
    EXPECT_EQ(net->errorObj.Get(), root->Find("ErrorPanel"));
    EXPECT_EQ(net->freshBtn.Get(), root->Find("ErrorPanel/Fresh"));
    EXPECT_EQ(net->cloaseErrorBtn.Get(), root->Find("ErrorPanel/Close"));
    EXPECT_EQ(net->inLoading.Get(), root->Find("InLoading"));
    EXPECT_EQ(NetWork::GetInstance(), net);
}

}  // namespace
}  // namespace net_test
