// Every operation of the service client: its request on the wire (method, path, query or form
// body byte for byte, the common headers in order), its indicator, and what success and an
// HTTP error do.
#include "NetWorkFixture.h"

namespace net_test {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// A session with values that need percent-encoding, and a token.
class OperationsTest : public NetWorkTest {
  protected:
    // The base SetUp clears JsonData and Boot fetches the token, so the session values are written
    // only after both. The wire cases rely on these exact values, and changing one here changes
    // the expected bodies below.
    void SetUp() override {
        NetWorkTest::SetUp();
        Boot();
        ASSERT_EQ(net->token, "Bearer acc-1");
        JsonData::cid = 7;
        // The space and the ampersand must come out as p%201%262. A raw ampersand would end the
        // field early and start a new one named 2.
        JsonData::Filterproducts = "p 1&2";
        // A filter with no value still goes out by name: GetStuffsChild expects "Filtercategory="
        // with nothing after the equals sign.
        JsonData::Filtercategory.reset();
        // The slash becomes %2F and ü, two bytes in UTF-8, becomes %C3%BC, so the query shows
        // c%2F%C3%BC.
        JsonData::Filtercolouratla = "c/ü";
        JsonData::Filtertrend = "t";
        JsonData::minprice = 10;
        JsonData::maxprice = 2000;
        JsonData::userName = "li";
        // Read last, so that the token request made by Boot is already counted and a test can tell
        // whether it sent anything itself.
        baseline = server->RequestCount();
    }
    size_t baseline = 0;
};

// Fills the model so that both kinds of omission show on the wire: CustomerID has a value but must
// not appear in the body, while PhoneNumber has none and must appear as an empty field.
JsonData::VRClientCustomerStoreRequestModel Registration() {
    JsonData::VRClientCustomerStoreRequestModel m;
    m.CustomerID = 99;  // never sent
    m.LoginName = "n";
    m.Password = "pw";
    m.CustomerName = "VR";
    m.Sex = 1;
    m.CompanyId = 3;
    m.Email = "a@b.c";
    return m;  // PhoneNumber stays none
}

// One operation and the exact request it must produce. `start` only builds the task; the test
// hands it to Run, which drives it to its end. GET cases expect an empty body, because their
// parameters are part of `target`.
struct WireCase {
    const char* name;
    std::function<host::Task(NetWork&)> start;
    const char* method;
    const char* target;  // path and query as on the request line
    const char* body;
};

// The PostMaterialModel cases fix how numbers are written: a class id of 0 becomes an empty value,
// any other id is sent as it is, even -3, and isres keeps its 0. An absent word and an empty word
// both give "word=". ApplicationId is left out altogether when it is 0.
const std::vector<WireCase>& WireCases() {
    static const std::vector<WireCase> cases = {
        {"GetStuffs", [](NetWork& n) { return n.GetStuffs(); }, "GET", "/api/service/stuffs", ""},
        {"GetStuffsChild",
         [](NetWork& n) { return n.GetStuffsChild(nullptr, 12, {}, std::string("ignored")); },
         "GET", "/api/service/stuffs-child?id=12&Filtercategory=", ""},
        {"PostMaterialModel all zero",
         [](NetWork& n) { return n.PostMaterialModel(nullptr, 0, 0, 0, 0, std::string(), 0); },
         "POST", "/api/service/stuffs-materials",
         "OneclassId=&TwoclassId=&ThreeclassId=&cid=7&word=&isres=0&Filterproducts=p%201%262"
         "&minprice=10&maxprice=2000"},
        {"PostMaterialModel full",
         [](NetWork& n) {
             // The character 红 is three UTF-8 bytes, sent as %E7%BA%A2, and the space after it
             // becomes %20 rather than a plus sign. The last argument, 28, is not zero, so
             // ApplicationId is appended at the end.
             return n.PostMaterialModel(nullptr, 12, 13, 14, 1, std::string("红 a"), 28);
         },
         "POST", "/api/service/stuffs-materials",
         "OneclassId=12&TwoclassId=13&ThreeclassId=14&cid=7&word=%E7%BA%A2%20a&isres=1"
         "&Filterproducts=p%201%262&minprice=10&maxprice=2000&ApplicationId=28"},
        {"PostMaterialModel absent word",
         [](NetWork& n) { return n.PostMaterialModel(nullptr, -3, 0, 5, 0, std::nullopt, 0); },
         "POST", "/api/service/stuffs-materials",
         "OneclassId=-3&TwoclassId=&ThreeclassId=5&cid=7&word=&isres=0"
         "&Filterproducts=p%201%262&minprice=10&maxprice=2000"},
        {"PostProductModel", [](NetWork& n) { return n.PostProductModel(nullptr, 5); }, "POST",
         "/api/service/book-list", "ParentID=5"},
        {"PostColorCard", [](NetWork& n) { return n.PostColorCard(nullptr, 46, 47, 0); }, "GET",
         "/api/service/Colorcard-List?ColourAtlaTypeID=47&ColourAtlaTwoType=0&UserID=7"
         "&Filtercolouratla=c%2F%C3%BC",
         ""},
        {"GetTrends", [](NetWork& n) { return n.GetTrends(nullptr); }, "GET",
         "/api/service/Trends-List?Filtertrend=t", ""},
        {"GetCompany", [](NetWork& n) { return n.GetCompany(nullptr); }, "GET",
         "/api/service/GetCompany", ""},
        {"GetCpmpanyInformation", [](NetWork& n) { return n.GetCpmpanyInformation(nullptr, {}); },
         "GET", "/api/service/GetCompanyInformation", ""},
        {"GetThreeSample", [](NetWork& n) { return n.GetThreeSample(nullptr, true); }, "GET",
         "/api/service/templates", ""},
        {"PostLogin",
         [](NetWork& n) {
             // Both reserved characters sit in the password on purpose. Unescaped, "p&w=1" would
             // read as the password p followed by a separate field w with the value 1.
             return n.PostLogin(nullptr, std::string("li lei"), std::string("p&w=1"));
         },
         "POST", "/api/service/login", "LoginName=li%20lei&LoginPwd=p%26w%3D1"},
        {"PostRegister", [](NetWork& n) { return n.PostRegister(nullptr, Registration()); }, "POST",
         "/api/service/UserRegistration",
         "LoginName=n&Password=pw&CustomerName=VR&Sex=1&CompanyId=3&Email=a%40b.c&PhoneNumber="},
        {"PostUserUpdate",
         [](NetWork& n) {
             // Only four of the six fields come from the arguments. LoginName is the session's
             // userName and CustomerID its cid, which is why the body has li and 7. A sex of 0 is
             // sent as 0, not as an empty value.
             return n.PostUserUpdate(std::string("new"), 0, std::string("e@x"), std::string("123"));
         },
         "POST", "/api/service/UserUpdate",
         "LoginName=li&Password=new&Sex=0&Email=e%40x&PhoneNumber=123&CustomerID=7"},
        {"PostMaterial", [](NetWork& n) { return n.PostMaterial(7, 300); }, "POST",
         "/api/service/materials-store", "cid=7&mid=300"},
        {"CancelMaterial", [](NetWork& n) { return n.CancelMaterial(7, 300); }, "POST",
         "/api/service/materials-unstore", "cid=7&mid=300"},
        {"ShowMaterials", [](NetWork& n) { return n.ShowMaterials(nullptr, 7, 12); }, "POST",
         "/api/service/materials-stores", "cid=7&OneclassId=12&Filterproducts=p%201%262"},
        {"ColorCardCollectionMaterial",
         [](NetWork& n) { return n.ColorCardCollectionMaterial(7, 55); }, "POST",
         "/api/service/ColourAtla-store", "AtlaId=55&CustomerID=7"},
        {"CancelColorCard", [](NetWork& n) { return n.CancelColorCard(7, 55); }, "POST",
         "/api/service/ColourAtla-unstore", "CustomerID=7&ColourAtlaId=55"},
        {"ShowColorCard", [](NetWork& n) { return n.ShowColorCard(nullptr, 0); }, "GET",
         "/api/service/ColorcardCollection-List?UserID=0&ColourAtlaTypeID=null"
         "&ColourAtlaTwoType=null&Filtercolouratla=c%2F%C3%BC",
         ""},
    };
    return cases;
}

TEST_F(OperationsTest, EveryRequestOnTheWire) {
    // Both token headers come from the answer Boot received: the refresh token travels as
    // Postman-Token and the access token as Authorization. Comparing whole vectors checks the
    // order of the headers as well as their values.
    const Headers common = {{"Content-Type", "application/x-www-form-urlencoded"},
                            {"Postman-Token", "ref-1"},
                            {"Cache-Control", "no-cache"},
                            {"Authorization", "Bearer acc-1"}};
    for (const WireCase& c : WireCases()) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case. Requiring exactly one more request also rules out a follow-up:
        // the login case is answered with "{}", which holds no customer, so no category request
        // may come after it.
        const size_t before = server->RequestCount();
        Run(c.start(*net));
        ASSERT_EQ(server->RequestCount(), before + 1);
        // Run has waited for the task to end and the count grew by one, so the last record belongs
        // to this case.
        const RecordedRequest r = server->Requests().back();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(CommonHeaders(r), common);
    }
}

TEST_F(OperationsTest, BeforeATokenTheCommonHeadersAreSentEmpty) {
    // Boot has already stored both values, so they are removed to get back to the state before a
    // token. The headers must then stay in the request with empty values; if they were left out,
    // CommonHeaders would return two entries instead of four.
    net->token.reset();
    net->refresh.reset();
    Run(net->GetCompany(nullptr));
    const RecordedRequest r = server->Requests().back();
    const Headers empty = {{"Content-Type", "application/x-www-form-urlencoded"},
                           {"Postman-Token", ""},
                           {"Cache-Control", "no-cache"},
                           {"Authorization", ""}};
    EXPECT_EQ(CommonHeaders(r), empty);
}

TEST_F(OperationsTest, GetThreeSampleWithoutIsShowSendsNothing) {
    bool called = false;
    // Passing false gives a task that ends without a request. Create runs a task's first step at
    // once, so an indicator would already be visible on the next line.
    net->Create(net->GetThreeSample([&](auto) { called = true; }, false));
    EXPECT_FALSE(Shown("InLoading"));
    ASSERT_TRUE(Settle());
    // Extra frames give a late request or callback the chance to show up before the checks.
    harness->RunFrames(5);
    EXPECT_EQ(server->RequestCount(), baseline);
    EXPECT_FALSE(called);
}

// Indicator and outcome of each operation. `called` is set by the operation's callback.
struct OutcomeCase {
    const char* name;
    // The callback keeps a reference to `called`, so the counter must outlive the task. The tests
    // ensure this by settling inside the loop body that declares it.
    std::function<host::Task(NetWork&, int& called)> start;
    const char* indicator;    // "Loading", "InLoading" or nullptr
    bool hiddenOnFailure;     // login hides its indicator in every outcome
    bool callsBackOnFailure;  // login calls back with false
    // False where `start` passes no callback; the success test then expects the counter to stay at
    // 0.
    bool hasCallback = true;
};

std::vector<OutcomeCase> OutcomeCases() {
    // Builds a callback that accepts any arguments and adds one to the caller's counter, so a
    // single helper fits operations whose answers have different types.
    auto count = [](int& called) { return [&called](auto&&...) { ++called; }; };
    return {
        {"GetStuffsChild",
         [=](NetWork& n, int& c) { return n.GetStuffsChild(count(c), 1, {}, std::nullopt); },
         nullptr, false, false},
        {"PostMaterialModel",
         [=](NetWork& n, int& c) { return n.PostMaterialModel(count(c), 1, 0, 0, 0, "", 0); },
         "InLoading", false, false},
        {"PostProductModel", [=](NetWork& n, int& c) { return n.PostProductModel(count(c), 1); },
         "InLoading", false, false},
        {"PostColorCard", [=](NetWork& n, int& c) { return n.PostColorCard(count(c), 1, 2, 3); },
         "InLoading", false, false},
        {"GetTrends", [=](NetWork& n, int& c) { return n.GetTrends(count(c)); }, "InLoading", false,
         false},
        {"GetCompany", [=](NetWork& n, int& c) { return n.GetCompany(count(c)); }, nullptr, false,
         false},
        {"GetCpmpanyInformation",
         [=](NetWork& n, int& c) { return n.GetCpmpanyInformation(count(c), {}); }, nullptr, false,
         false},
        {"GetThreeSample", [=](NetWork& n, int& c) { return n.GetThreeSample(count(c), true); },
         "InLoading", false, false},
        {"PostLogin",
         [=](NetWork& n, int& c) {
             // Adds 1 for false and 100 for true, so one number tells both the answer and the
             // number of calls: a single false gives 1, a second false would give 2 and a true
             // 100.
             return n.PostLogin([&c](bool b) { c += b ? 100 : 1; }, "u", "p");
         },
         "Loading", true, true},
        {"PostRegister",
         [=](NetWork& n, int& c) { return n.PostRegister(count(c), Registration()); }, "Loading",
         false, false},
        {"PostUserUpdate", [=](NetWork& n, int&) { return n.PostUserUpdate("x", 1, "e", "p"); },
         "Loading", false, false, false},
        {"ShowMaterials", [=](NetWork& n, int& c) { return n.ShowMaterials(count(c), 7, 1); },
         "InLoading", false, false},
        {"ShowColorCard", [=](NetWork& n, int& c) { return n.ShowColorCard(count(c), 7); },
         "InLoading", false, false},
        {"PostMaterial", [=](NetWork& n, int&) { return n.PostMaterial(7, 1); }, nullptr, false,
         false, false},
        {"CancelMaterial", [=](NetWork& n, int&) { return n.CancelMaterial(7, 1); }, nullptr, false,
         false, false},
        {"ColorCardCollectionMaterial",
         [=](NetWork& n, int&) { return n.ColorCardCollectionMaterial(7, 1); }, nullptr, false,
         false, false},
        {"CancelColorCard", [=](NetWork& n, int&) { return n.CancelColorCard(7, 1); }, nullptr,
         false, false, false},
    };
}

TEST_F(OperationsTest, IndicatorsAndCallbacksOnSuccess) {
    for (const OutcomeCase& c : OutcomeCases()) {
        SCOPED_TRACE(c.name);
        int called = 0;
        // No frame is run between this call and the checks on the indicator, so they see the state
        // that the first step left behind.
        net->Create(c.start(*net, called));
        // The first step has run: the indicator is up before the answer.
        if (c.indicator) {
            EXPECT_TRUE(Shown(c.indicator));
        }
        // Checks that the other indicator stays down. An operation without one is checked against
        // "Loading". The null test has to come first, because a std::string must not be built from
        // a null pointer.
        EXPECT_FALSE(
            Shown(c.indicator && std::string(c.indicator) == "Loading" ? "InLoading" : "Loading"));
        ASSERT_TRUE(Settle());
        if (c.indicator) {
            // All cases share one scene, so an indicator left up here would also disturb the
            // checks of the cases that follow.
            EXPECT_FALSE(Shown(c.indicator));
        }
        EXPECT_FALSE(Shown("ErrorPanel"));
        // "{}" answers: every callback runs once (login reads no customer and says false).
        EXPECT_EQ(called, c.hasCallback ? 1 : 0);
    }
    // PostUserUpdate has no callback, so this log line is how its success can be seen.
    EXPECT_TRUE(Logged("修改成功"));
}

TEST_F(OperationsTest, HttpErrorShowsThePanelAndKeepsTheIndicator) {
    // The default answer covers every operation in the table, since only the token path has an
    // answer of its own. The HTML body holds a word that the test later looks for in the log.
    server->SetDefaultResponse(
        ScriptedResponse::Status(500, "Internal Server Error", "<html><body>boom</body></html>")
            .Header("Content-Type", "text/html"));
    for (const OutcomeCase& c : OutcomeCases()) {
        SCOPED_TRACE(c.name);
        // The panel stays up after a failure, so it is closed before each case. Its text is
        // cleared too, because each case expects the same message and an old one would otherwise
        // pass for a new one.
        net->CloseWinError(nullptr);
        net->errorUI->text.clear();
        int called = 0;
        net->Create(c.start(*net, called));
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(Shown("ErrorPanel"));
        EXPECT_EQ(ErrorText(), "HTTP/1.1 500 Internal Server Error");
        if (c.indicator) {
            // A failed operation leaves its indicator up behind the panel. Login is the exception
            // and takes its indicator down, so there the expected value is false.
            EXPECT_EQ(Shown(c.indicator), !c.hiddenOnFailure);
        }
        EXPECT_EQ(called, c.callsBackOnFailure ? 1 : 0);  // login: false, once
    }
    // The log gets the path and the status line, while the body of the error answer must stay out
    // of it.
    EXPECT_TRUE(Logged("/api/service/materials-store: HTTP/1.1 500 Internal Server Error"));
    EXPECT_FALSE(Logged("boom"));
}

TEST_F(OperationsTest, StoreRequestsLogTheAnswerBody) {
    server->SetResponse("/api/service/materials-store",
                        ScriptedResponse::Body(R"({"ResponseStatus":200,"ResponseMessage":"ok"})"));
    Run(net->PostMaterial(7, 300));
    EXPECT_TRUE(Logged(R"(PostMaterial: {"ResponseStatus":200,"ResponseMessage":"ok"})"))
        << LogText();

    // A long answer is cut in the log.
    server->SetResponse("/api/service/ColourAtla-unstore",
                        ScriptedResponse::Body(std::string(100000, 'x')));
    // The answer is 100000 characters long, but the logged line, prefix included, must stay below
    // 2100.
    Run(net->CancelColorCard(7, 55));
    for (const auto& line : Log())
        if (line.rfind("CancelColorCard: ", 0) == 0) {
            EXPECT_LT(line.size(), 2100u);
        }
    // The loop above checks only the lines it finds, so this makes sure that there was one.
    EXPECT_TRUE(Logged("CancelColorCard: xxx"));
}

// The four operations share one signature, so each answer can be run through a table of member
// pointers. A refusal arrives in a successful HTTP answer and is told only to the callback; an
// HTTP error also opens the panel.
TEST_F(OperationsTest, StoreRequestsTellTheirOutcome) {
    // Each answer, sent to all four store and unstore requests in turn.
    struct Case {
        const char* name;
        ScriptedResponse answer;
        // An answer without a ResponseStatus counts as taken, even when it is plain text such as
        // "done".
        bool taken;
        // Empty when the change was taken. Otherwise it is the server's ResponseMessage, or
        // "ResponseStatus 409" when there is none, or the HTTP status line when the request itself
        // failed.
        std::string message;
        bool panel;
    };
    // In the last case the message is 299 letters plus two characters of three bytes each, 305
    // bytes in all. A cut after 300 bytes would split 收, so the expected text ends after the 299
    // letters and adds an ellipsis.
    const std::vector<Case> cases = {
        {"taken", ScriptedResponse::Body(R"({"ResponseStatus":200,"ResponseMessage":"ok"})"), true,
         "", false},
        {"no status members", ScriptedResponse::Body("done"), true, "", false},
        {"refused with a message",
         ScriptedResponse::Body(R"({"ResponseStatus":403,"ResponseMessage":"not yours"})"), false,
         "not yours", false},
        {"refused without a message", ScriptedResponse::Body(R"({"ResponseStatus":409})"), false,
         "ResponseStatus 409", false},
        {"http error", ScriptedResponse::Status(500, "Internal Server Error", "boom"), false,
         "HTTP/1.1 500 Internal Server Error", true},
        {"refused with a long message",
         ScriptedResponse::Body(R"({"ResponseStatus":500,"ResponseMessage":")" +
                                std::string(299, 'x') + "收藏" + R"("})"),
         false, std::string(299, 'x') + "…", false},
    };
    using Start = host::Task (NetWork::*)(std::int32_t, std::int32_t, NetWork::CollectionDone);
    struct Request {
        std::string path;
        Start start;
    };
    const std::vector<Request> requests = {
        {"/api/service/materials-store", &NetWork::PostMaterial},
        {"/api/service/materials-unstore", &NetWork::CancelMaterial},
        {"/api/service/ColourAtla-store", &NetWork::ColorCardCollectionMaterial},
        {"/api/service/ColourAtla-unstore", &NetWork::CancelColorCard},
    };
    NetWork& network = *net;
    for (const Case& c : cases) {
        for (const Request& request : requests) {
            SCOPED_TRACE(std::string(c.name) + " " + request.path);
            // The HTTP error case opens the panel, and the case after it expects the panel to be
            // closed.
            network.CloseWinError(nullptr);
            server->SetResponse(request.path, c.answer);
            // A list rather than a single value, so that a second call of the callback would be
            // noticed. It has to outlive the task, which Run makes sure of by settling before it
            // returns.
            std::vector<NetWork::CollectionChange> outcomes;
            NetWork::CollectionDone done = [&outcomes](const NetWork::CollectionChange& change) {
                outcomes.push_back(change);
            };
            // The parentheses around the member access are required, because a call binds more
            // tightly than the pointer-to-member operator.
            Run((network.*request.start)(7, 55, std::move(done)));
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes[0].taken, c.taken);
            EXPECT_EQ(outcomes[0].message, c.message);
            EXPECT_EQ(Shown("ErrorPanel"), c.panel);
        }
    }
}

TEST_F(OperationsTest, ManyRequestsInFlightEachGetTheirOwnAnswer) {
    // The delay lets answers to later requests arrive before those to earlier ones, so each answer
    // has to find its own task whatever the order of arrival.
    server->SetResponse("/api/service/book-list",
                        ScriptedResponse::Body(R"({"data":[{"CategoryId":1}]})").Delay(100));
    server->SetResponse("/api/service/Trends-List",
                        ScriptedResponse::Body(R"({"data":[{"Title":"T"}]})"));
    std::vector<int> books, trends;
    // Ten tasks are started without a frame in between, so they are all under way together.
    for (int i = 0; i < 5; ++i) {
        net->Create(
            net->PostProductModel([&](auto a) { books.push_back(a->data->at(0).CategoryId); }, i));
        net->Create(net->GetTrends([&](auto a) { trends.push_back(a->data->size()); }));
    }
    ASSERT_TRUE(Settle());
    // Five ones mean that each callback ran exactly once and read an answer of its own type.
    EXPECT_EQ(books, std::vector<int>(5, 1));
    EXPECT_EQ(trends, std::vector<int>(5, 1));
    // Both operations use this one indicator, so it must be down once the last of the ten has
    // finished.
    EXPECT_FALSE(Shown("InLoading"));
}

}  // namespace
}  // namespace net_test
