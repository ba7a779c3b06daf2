// The service client against the real demo service: token, login with the demo account, the
// category request after it, a material query, a collection round trip, and a fault.
#include "NetWorkFixture.h"
#include "catalog_demo/Testing.h"
#include "host/Time.h"

namespace net_test {
namespace {

// Swaps the scripted server of the base fixture for a demo service of its own per test, so
// collections, passwords and faults changed by one test do not reach the next. Each test begins
// connected with a token but not signed in.
class DemoFlowTest : public NetWorkTest {
  protected:
    void SetUp() override {
        NetWorkTest::SetUp();
        catalog_demo::Options options;
        options.quiet = true;
        demo = catalog_demo::StartTestServer(options);
        // Has to come before Boot, because the client takes over the default address when it
        // starts.
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(demo->BaseUrl()));
        Boot();
        // Without a token every later request would fail for the wrong reason, so the test stops
        // here and prints the text of the error panel.
        ASSERT_TRUE(net->token) << ErrorText();
        ASSERT_FALSE(Shown("LoginUI"));
    }
    void TearDown() override {
        // The base goes first while the demo service is still alive, the reverse of SetUp, so
        // whatever the client still has running does not lose its server.
        NetWorkTest::TearDown();
        demo.reset();
    }
    // Runs a login to its end and returns true if the callback came exactly once and with true. No
    // answer, a second answer or a false one all give false.
    bool Login(const std::string& name, const std::string& password) {
        std::vector<bool> answers;
        // The callback writes to a local vector, so the login must have finished before this
        // method returns; the Settle below sees to that.
        net->Create(net->PostLogin([&](bool b) { answers.push_back(b); }, name, password));
        EXPECT_TRUE(Settle());
        EXPECT_EQ(answers.size(), 1u);
        return answers == std::vector<bool>{true};
    }
    std::unique_ptr<catalog_demo::Server> demo;
};

TEST_F(DemoFlowTest, LoginFillsTheSessionAndTheCategoryTables) {
    std::vector<std::pair<int, std::string>> tree;
    // Has to be in place before the login, since the category request that follows it is what
    // calls the hook.
    NetWork::handOffTopCategory = [&](std::int32_t id, const std::string& name) {
        tree.emplace_back(id, name);
    };
    ASSERT_TRUE(Login(catalog_demo::Server::DemoLogin(),
                      catalog_demo::Server::DemoPassword(demo->options())));
    EXPECT_GT(JsonData::cid, 0);
    EXPECT_TRUE(JsonData::Viewguideprice);
    EXPECT_TRUE(JsonData::Viewpricerange);
    EXPECT_EQ(JsonData::userName, catalog_demo::Server::DemoLogin());
    // The one category request that follows a login.
    EXPECT_EQ(JsonData::chineseDic["1"], "数字花纹");
    EXPECT_EQ(JsonData::chineseDic["12"], "数字样品");
    // The two ids agree with the keys under which the names were stored above, 1 and 12.
    EXPECT_EQ(NetWork::flowers, 1);
    EXPECT_EQ(NetWork::math, 12);
    ASSERT_FALSE(tree.empty());
    // The hook is called once for each entry of the dictionary, neither skipping a category nor
    // repeating one.
    EXPECT_EQ(tree.size(), JsonData::chineseDic.size());
    EXPECT_FALSE(Shown("ErrorPanel")) << ErrorText();
    EXPECT_FALSE(Shown("Loading"));
}

TEST_F(DemoFlowTest, WrongPasswordIsFalse) {
    // A wrong password is an ordinary answer and not a failure of the service: the callback gets
    // false, the customer id stays 0 and the error panel stays hidden.
    EXPECT_FALSE(Login(catalog_demo::Server::DemoLogin(), "not the password"));
    EXPECT_EQ(JsonData::cid, 0);
    EXPECT_FALSE(Shown("ErrorPanel"));
}

TEST_F(DemoFlowTest, MaterialQueryAndCollectionRoundTrip) {
    ASSERT_TRUE(Login(catalog_demo::Server::DemoLogin(),
                      catalog_demo::Server::DemoPassword(demo->options())));
    NetWork::Answer<JsonData::ThreeData> wood;
    Run(net->PostMaterialModel([&](auto a) { wood = a; }, 12, 0, 18, 0, std::string(), 0));
    ASSERT_TRUE(wood) << ErrorText();
    ASSERT_FALSE(wood->data->empty());
    // Category 12 was asked for, so each row has to carry that id, along with an image address
    // that is present and not empty.
    for (const auto& m : *wood->data) {
        EXPECT_EQ(m.OneclassId, 12);
        EXPECT_TRUE(m.ImgUrl && !m.ImgUrl->empty());
    }
    EXPECT_FALSE(Shown("InLoading"));

    // A search word narrows the list.
    const std::string number = wood->data->front().SampleNumber.value_or("");
    NetWork::Answer<JsonData::ThreeData> found;
    // The number is the only criterion here, with zeros for the ids, and the material it was taken
    // from has to come first.
    Run(net->PostMaterialModel([&](auto a) { found = a; }, 0, 0, 0, 0, number, 0));
    ASSERT_TRUE(found) << ErrorText();
    ASSERT_FALSE(found->data->empty());
    EXPECT_EQ(found->data->front().SampleNumber, number);

    const std::int32_t mid = wood->data->front().id;
    Run(net->PostMaterial(JsonData::cid, mid));
    EXPECT_FALSE(Shown("ErrorPanel")) << ErrorText();
    NetWork::Answer<JsonData::ThreeData> collected;
    Run(net->ShowMaterials([&](auto a) { collected = a; }, JsonData::cid, 12));
    ASSERT_TRUE(collected) << ErrorText();
    // Exactly one entry, the one just added: the service is new for this test, so the account's
    // collection in this category was empty before.
    ASSERT_EQ(collected->data->size(), 1u);
    EXPECT_EQ(collected->data->front().id, mid);

    Run(net->CancelMaterial(JsonData::cid, mid));
    Run(net->ShowMaterials([&](auto a) { collected = a; }, JsonData::cid, 12));
    // The variable still holds the one-entry list from before if the second query fails to answer,
    // so an empty list also proves that the callback ran again.
    EXPECT_TRUE(collected->data->empty());

    NetWork::Answer<JsonData::ColorList> cards;
    Run(net->ShowColorCard([&](auto a) { cards = a; }, JsonData::cid));
    ASSERT_TRUE(cards) << ErrorText();
    EXPECT_FALSE(Shown("ErrorPanel")) << ErrorText();
}

TEST_F(DemoFlowTest, StoreOutcomesFromTheService) {
    ASSERT_TRUE(Login(catalog_demo::Server::DemoLogin(),
                      catalog_demo::Server::DemoPassword(demo->options())));
    NetWork::Answer<JsonData::ThreeData> wood;
    Run(net->PostMaterialModel([&](auto a) { wood = a; }, 12, 0, 0, 0, std::string(), 0));
    ASSERT_TRUE(wood && !wood->data->empty()) << ErrorText();
    const std::int32_t mid = wood->data->front().id;
    std::vector<NetWork::CollectionChange> outcomes;
    // Appends each outcome in the order of the calls, so an index below stands for the call with
    // that position.
    auto record = [&](const NetWork::CollectionChange& c) { outcomes.push_back(c); };

    Run(net->PostMaterial(JsonData::cid, mid, record));
    // Adding a material that is already in the collection counts as taken and is not an error.
    Run(net->PostMaterial(JsonData::cid, mid, record));
    Run(net->CancelMaterial(JsonData::cid, mid, record));
    ASSERT_EQ(outcomes.size(), 3u);
    for (const auto& c : outcomes) EXPECT_TRUE(c.taken) << c.message;
    EXPECT_FALSE(Shown("ErrorPanel")) << ErrorText();

    // An unknown material and another customer's collection are refused.
    outcomes.clear();
    // The id matches no material, which the service answers with 404. The next call uses a valid
    // material but a customer id one above the signed-in one, which is refused with 403. Both
    // arrive as outcomes with taken false and the status in the message.
    Run(net->PostMaterial(JsonData::cid, 999999999, record));
    Run(net->PostMaterial(JsonData::cid + 1, mid, record));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(outcomes[0].taken);
    EXPECT_NE(outcomes[0].message.find("404"), std::string::npos) << outcomes[0].message;
    EXPECT_FALSE(outcomes[1].taken);
    EXPECT_NE(outcomes[1].message.find("403"), std::string::npos) << outcomes[1].message;
}

TEST_F(DemoFlowTest, ATokenRenewedWhileSignedInStillServesTheCustomer) {
    ASSERT_TRUE(Login(catalog_demo::Server::DemoLogin(),
                      catalog_demo::Server::DemoPassword(demo->options())));
    const std::string first = net->token.value_or("");
    // The scheduled renewal (1200 s of scene time) and the quiet login that binds it.
    harness->Advance(1200.5);
    ASSERT_TRUE(Settle());
    // If the token had not changed, the query below would merely show that the old one still
    // works, so the test stops here.
    ASSERT_NE(net->token.value_or(""), first);
    NetWork::Answer<JsonData::ThreeData> collected;
    Run(net->ShowMaterials([&](auto a) { collected = a; }, JsonData::cid, 12));
    EXPECT_TRUE(collected) << ErrorText();
    EXPECT_FALSE(Shown("ErrorPanel")) << ErrorText();
}

// Records every request to sign in again.
class RecordingPrompt : public SignInPrompt {
  public:
    // Keeps the messages instead of showing anything, so a test can check both that nobody was
    // asked and how often somebody was.
    void SignInAgain(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

TEST_F(DemoFlowTest, AfterAPasswordChangeTheRenewalBindsWithTheNewPassword) {
    const std::string login = catalog_demo::Server::DemoLogin();
    ASSERT_TRUE(Login(login, catalog_demo::Server::DemoPassword(demo->options())));
    auto prompt = std::make_shared<RecordingPrompt>();
    NetWork::signInPrompt = prompt;
    // Changes the password alone; the other three values are handed back as the session holds
    // them.
    Run(net->PostUserUpdate(std::string("a-new-password-7"), JsonData::sex, JsonData::e_mail,
                            JsonData::phoneNumber));
    ASSERT_FALSE(Shown("ErrorPanel")) << ErrorText();
    ASSERT_TRUE(Logged("修改成功"));

    const std::string first = net->token.value_or("");
    harness->Advance(1200.5);
    ASSERT_TRUE(Settle());
    EXPECT_NE(net->token.value_or(""), first);
    // A login with the old password would be refused by now, and the client would then ask for a
    // new sign-in. An empty list means that it used the new password.
    EXPECT_TRUE(prompt->messages.empty()) << LogText();
    // The new token serves the customer: the service bound it with the new password.
    NetWork::Answer<JsonData::ThreeData> collected;
    Run(net->ShowMaterials([&](auto a) { collected = a; }, JsonData::cid, 12));
    EXPECT_TRUE(collected) << ErrorText();
    // The new password has gone through the update and the quiet login by now, and neither may
    // have written it to the log.
    EXPECT_FALSE(Logged("a-new-password-7"));
}

TEST_F(DemoFlowTest, ARefusedReBindTakesTheNewTokenAndAsksForANewSignIn) {
    ASSERT_TRUE(Login(catalog_demo::Server::DemoLogin(),
                      catalog_demo::Server::DemoPassword(demo->options())));
    // Each fault is paired with one way of telling the user: the error status with a prompt
    // installed, the malformed answer without one. The lambdas are called on the spot to build a
    // fault that differs from the default in a single field.
    const struct {
        const char* name;
        catalog_demo::Fault fault;
        bool prompt;
    } cases[] = {
        {"error status",
         [] {
             catalog_demo::Fault f;
             f.status = 503;
             return f;
         }(),
         true},
        {"malformed answer",
         [] {
             catalog_demo::Fault f;
             f.body = catalog_demo::BodyFault::Malformed;
             return f;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto prompt = std::make_shared<RecordingPrompt>();
        NetWork::signInPrompt = c.prompt ? prompt : nullptr;
        // Hides a panel left by an earlier pass, so what is shown at the end belongs to this one.
        net->CloseWinError(nullptr);
        // The fault is set on the login path alone, so the token itself is renewed and just its
        // binding to the customer fails.
        demo->faults().Set("/api/service/login", c.fault);
        const std::string first = net->token.value_or("");
        harness->Advance(1200.5);
        ASSERT_TRUE(Settle());
        // Must come before the sign-in further down, which uses the same path and would meet the
        // same fault.
        demo->faults().ClearAll();
        // The token it was about to replace expires soon: the new one is in use.
        EXPECT_NE(net->token.value_or(""), first);
        EXPECT_TRUE(Logged("/api/service/login: the renewed token was not bound"));
        const std::string message = "登录已失效，请重新登录。";
        if (c.prompt) {
            // Compares the whole list, so being asked twice would fail as well as not being asked.
            EXPECT_EQ(prompt->messages, std::vector<std::string>{message});
            EXPECT_FALSE(Shown("ErrorPanel"));
        } else {
            // Without a prompt the error panel says it.
            EXPECT_TRUE(Shown("ErrorPanel"));
            EXPECT_EQ(ErrorText(), message);
        }
        // Signing in again binds the new token.
        ASSERT_TRUE(Login(catalog_demo::Server::DemoLogin(),
                          catalog_demo::Server::DemoPassword(demo->options())));
        NetWork::Answer<JsonData::ThreeData> collected;
        Run(net->ShowMaterials([&](auto a) { collected = a; }, JsonData::cid, 12));
        EXPECT_TRUE(collected) << ErrorText();
    }
}

TEST_F(DemoFlowTest, AHungLoginCanBeCancelledAndTheFormWorksAgain) {
    NetWork::cancelDelayOverrideSeconds = 0.2;
    catalog_demo::Fault slow;
    // A minute is far beyond the limits of 5 used for the waits below, so the login cannot end
    // through an answer of the service.
    slow.latencyMs = 60000;
    demo->faults().Set("/api/service/login", slow);
    std::vector<bool> answers;
    // Started directly and not through Login, which waits for the end and would leave no chance to
    // press the button.
    net->Create(net->PostLogin([&](bool b) { answers.push_back(b); },
                               catalog_demo::Server::DemoLogin(),
                               catalog_demo::Server::DemoPassword(demo->options())));
    ASSERT_TRUE(Pump([&] { return Shown("Loading/Cancel"); }, 5));
    EXPECT_GE(host::Time::time(), 0.2);
    ASSERT_TRUE(harness->Click("Loading/Cancel").ok);
    ASSERT_TRUE(Settle(5));
    // Cancelling answers the waiting form once, with false, so it is not left hanging.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_EQ(JsonData::cid, 0);

    // With the delay gone, a second login through the same client shows that the cancelled one
    // left nothing behind that blocks it.
    demo->faults().ClearAll();
    EXPECT_TRUE(Login(catalog_demo::Server::DemoLogin(),
                      catalog_demo::Server::DemoPassword(demo->options())));
}

TEST_F(DemoFlowTest, AFaultOfTheServiceShowsTheErrorPanel) {
    catalog_demo::Fault fault;
    fault.status = 503;
    demo->faults().Set("/api/service/Trends-List", fault);
    bool called = false;
    Run(net->GetTrends([&](auto) { called = true; }));
    // On a failure the callback is not run at all; the caller gets no empty result, and the error
    // panel is what reports it.
    EXPECT_FALSE(called);
    EXPECT_TRUE(Shown("ErrorPanel"));
    EXPECT_NE(ErrorText().find("503"), std::string::npos) << ErrorText();

    demo->faults().ClearAll();
    // Resets the status from the first half, so the second request meets a broken body without the
    // 503.
    fault = {};
    fault.body = catalog_demo::BodyFault::Malformed;
    demo->faults().Set("/api/service/GetCompany", fault);
    // Closes the panel from the first half; otherwise the last check would pass without the second
    // request having failed.
    net->CloseWinError(nullptr);
    Run(net->GetCompany([&](auto) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(Shown("ErrorPanel"));
}

}  // namespace
}  // namespace net_test
