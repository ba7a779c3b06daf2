// What the answers write into the session: the category tables and the hand-off to the tree,
// the company information tables, the login's customer and the one category request after
// it, and that no secret reaches the log or the error panel.
#include <any>

#include "NetWorkFixture.h"

namespace net_test {
namespace {

// Each test begins with the token already stored and its request finished, so the answers scripted
// afterwards go only to the requests that the test makes itself.
class SessionTest : public NetWorkTest {
  protected:
    void SetUp() override {
        NetWorkTest::SetUp();
        Boot();
    }
};

// Each entry after the first two is irregular: a repeated id 12 with other names, a null English
// name, and a missing Chinese name whose English name was already used by id 1.
constexpr const char* kStuffs = R"({"data":[
  {"CategoryId":12,"ParentId":"0","CategoryName":"数字样品","CategoryName_English":"Digital samples"},
  {"CategoryId":1,"CategoryName":"数字花纹","CategoryName_English":"Digital patterns"},
  {"CategoryId":12,"CategoryName":"重复","CategoryName_English":"Repeated"},
  {"CategoryId":30,"CategoryName":"无英文","CategoryName_English":null},
  {"CategoryId":31,"CategoryName_English":"Digital patterns"}
],"ResponseStatus":200})";

using Pairs = std::vector<std::pair<std::string, std::string>>;
// Copies a table in its own iteration order, so the comparisons check order as well as content.
// The expected ids run 12, 1, 30, 31, which is the order of the answer and not a sorted one.
template <class Map>
Pairs Entries(const Map& map) {
    Pairs out;
    for (const auto& [k, v] : map) out.emplace_back(k, v);
    return out;
}

TEST_F(SessionTest, GetStuffsFillsTheNameTablesAndHandsEveryEntryToTheTree) {
    server->SetResponse("/api/service/stuffs", ScriptedResponse::Body(kStuffs));
    std::vector<std::pair<int, std::string>> tree;
    // The hook is static and refers to a local variable. The fixture's SetUp sets it back to null
    // before the next test can use it.
    NetWork::handOffTopCategory = [&](std::int32_t id, const std::string& name) {
        tree.emplace_back(id, name);
    };
    Run(net->GetStuffs());
    // SetUp left both ids at 1; the answer moves math to 12.
    EXPECT_EQ(NetWork::math, 12);
    EXPECT_EQ(NetWork::flowers, 1);
    // The first entry with an id wins, so 12 keeps its first name and 重复 is dropped. A name that
    // is missing or null is stored as an empty string, as 31 shows here and 30 in the English
    // table.
    EXPECT_EQ(Entries(JsonData::chineseDic),
              (Pairs{{"12", "数字样品"}, {"1", "数字花纹"}, {"30", "无英文"}, {"31", ""}}));
    EXPECT_EQ(Entries(JsonData::englishDic), (Pairs{{"12", "Digital samples"},
                                                    {"1", "Digital patterns"},
                                                    {"30", ""},
                                                    {"31", "Digital patterns"}}));
    // These two tables translate a name into the other language. Entries 30 and 31 each lack one
    // of the two names, so neither adds a pair.
    EXPECT_EQ(Entries(JsonData::chineseDropdownItem),
              (Pairs{{"Digital samples", "数字样品"}, {"Digital patterns", "数字花纹"}}));
    EXPECT_EQ(Entries(JsonData::englishDropdownItem),
              (Pairs{{"数字样品", "Digital samples"}, {"数字花纹", "Digital patterns"}}));
    // Both occurrences of 12 reach the tree, in answer order.
    EXPECT_EQ(tree,
              (std::vector<std::pair<int, std::string>>{
                  {12, "数字样品"}, {1, "数字花纹"}, {12, "重复"}, {30, "无英文"}, {31, ""}}));
    EXPECT_FALSE(Shown("InLoading"));

    // In English the tree gets the English names; known ids add nothing to the tables.
    JsonData::isChinese = false;
    // The hook is still installed and goes on appending, so the first run's entries have to go.
    tree.clear();
    Run(net->GetStuffs());
    EXPECT_EQ(tree.front(), (std::pair<int, std::string>{12, "Digital samples"}));
    EXPECT_EQ(tree.at(3), (std::pair<int, std::string>{30, ""}));
    EXPECT_EQ(JsonData::chineseDic.size(), 4u);
}

// SetUp leaves the hook null here. The request must still fill the tables and must not end in an
// error.
TEST_F(SessionTest, GetStuffsWithoutATreeOnlyFillsTheTables) {
    server->SetResponse("/api/service/stuffs", ScriptedResponse::Body(kStuffs));
    Run(net->GetStuffs());
    EXPECT_EQ(JsonData::chineseDic.size(), 4u);
    EXPECT_FALSE(Shown("ErrorPanel"));
}

TEST_F(SessionTest, GetStuffsChildHandsTheCallersItemBack) {
    server->SetResponse(
        "/api/service/stuffs-child",
        ScriptedResponse::Body(R"({"data":[{"CategoryId":13,"ImgUrl":"/a.jpg"}]})"));
    // One item holds a value and one is empty, since a caller may have nothing to pass along.
    for (const std::any& item : {std::any(std::string("tree item 7")), std::any()}) {
        // The outer optional tells a callback that never ran from one that ran with an empty item.
        std::optional<std::any> got;
        int children = -1;
        Run(net->GetStuffsChild(
            [&](NetWork::Answer<JsonData::Stuffs> a, const NetWork::Item& i) {
                got = i;
                children = static_cast<int>(a->data->size());
            },
            12, item, std::string("ignored")));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->has_value(), item.has_value());
        if (item.has_value()) {
            EXPECT_EQ(std::any_cast<std::string>(*got), "tree item 7");
        }
        EXPECT_EQ(children, 1);
    }
}

TEST_F(SessionTest, CompanyInformationReplacesTheNodesButKeepsKnownItemLists) {
    server->QueueResponse(ScriptedResponse::Body(R"({"data":[
      {"CompanyInformationId":1,"NodeType":1,"TextModel":[{"TextId":10,"TextName":"a"}]},
      {"CompanyInformationId":2,"NodeType":2,"VideoModel":[{"VideoId":20}]},
      {"CompanyInformationId":3,"NodeType":1}
    ]})"));
    // Each call adds two numbers, the size of the answer and the size of the table at that moment.
    // Equal pairs, 3 and 3, then 2 and 2, show that the table was already replaced when the
    // callback ran.
    std::vector<int> seen;
    auto cb = [&](NetWork::Answer<JsonData::GetCompanyInformationData> a, const NetWork::Item&) {
        seen.push_back(static_cast<int>(a->data->size()));
        // The tables are filled before the callback runs.
        seen.push_back(static_cast<int>(JsonData::informations.size()));
    };
    Run(net->GetCpmpanyInformation(cb, {}));
    ASSERT_EQ(JsonData::informations.size(), 3u);
    ASSERT_TRUE(JsonData::inforCompanys.contains(1));
    // Nodes are sorted by NodeType: type 1 puts its TextModel into inforCompanys and type 2 its
    // VideoModel into inforCompanyVideos, both under the CompanyInformationId.
    EXPECT_EQ(JsonData::inforCompanys[1]->at(0).TextId, 10);
    EXPECT_TRUE(JsonData::inforCompanyVideos.contains(2));
    EXPECT_TRUE(JsonData::inforCompanys.contains(3));
    EXPECT_FALSE(JsonData::inforCompanys[3].has_value());  // a node without items

    // Node 1 comes again with a different list, nodes 2 and 3 are gone and node 4 is new, so
    // replacing and keeping can be told apart.
    server->QueueResponse(ScriptedResponse::Body(R"({"data":[
      {"CompanyInformationId":1,"NodeType":1,"TextModel":[{"TextId":99}]},
      {"CompanyInformationId":4,"NodeType":2,"VideoModel":[{"VideoId":40}]}
    ]})"));
    Run(net->GetCpmpanyInformation(cb, {}));
    EXPECT_EQ(seen, (std::vector<int>{3, 3, 2, 2}));
    ASSERT_EQ(JsonData::informations.size(), 2u);
    // The node table shows the new answer's 99, while the item list kept under the same id still
    // holds the 10 of the first answer. Code that reads both sees different items for node 1.
    EXPECT_EQ(JsonData::informations[0].TextModel->at(0).TextId, 99);
    EXPECT_EQ(JsonData::inforCompanys[1]->at(0).TextId, 10);  // the first answer's list stays
    EXPECT_EQ(JsonData::inforCompanyVideos[4]->at(0).VideoId, 40);
    EXPECT_FALSE(JsonData::inforCompanys.contains(4));
}

constexpr const char* kCustomer = R"({"data":{"CustomerID":"42","CustomerName":"Li",
  "Email":"li@example.com","Viewguideprice":true,"Viewpricerange":false,"Account":"li",
  "PhoneNumber":"138","Filterproducts":"fp","Filtercategory":"fc","Filtercolouratla":"fco",
  "Filtertrend":"ft","Sex":1},"ResponseStatus":"200"})";

TEST_F(SessionTest, LoginWritesTheSessionThenCallsBackThenStartsOneCategoryRequest) {
    server->SetResponse("/api/service/login", ScriptedResponse::Body(kCustomer));
    server->SetResponse("/api/service/stuffs", ScriptedResponse::Body(kStuffs));
    std::vector<bool> answers;
    // Starts at a value the callback has to overwrite, so the later check for 0 also proves that
    // the callback ran.
    size_t stuffsAtCallback = 99;
    net->Create(net->PostLogin(
        [&](bool b) {
            answers.push_back(b);
            // The whole customer is in the session when the callback runs.
            EXPECT_EQ(JsonData::cid, 42);
            EXPECT_EQ(JsonData::password, "pass word");
            // Counts the category requests the server has seen by now. There must be none, because
            // that request starts only after the callback.
            stuffsAtCallback = RequestsTo("/api/service/stuffs").size();
        },
        std::string("li"), std::string("pass word")));
    EXPECT_TRUE(Shown("Loading"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(stuffsAtCallback, 0u);
    EXPECT_EQ(JsonData::cid, 42);
    EXPECT_EQ(JsonData::Filterproducts, "fp");
    EXPECT_EQ(JsonData::Filtercategory, "fc");
    EXPECT_EQ(JsonData::Filtercolouratla, "fco");
    EXPECT_EQ(JsonData::Filtertrend, "ft");
    EXPECT_TRUE(JsonData::Viewguideprice);
    EXPECT_FALSE(JsonData::Viewpricerange);
    EXPECT_EQ(JsonData::sex, 1);
    EXPECT_EQ(JsonData::e_mail, "li@example.com");
    EXPECT_EQ(JsonData::phoneNumber, "138");
    EXPECT_EQ(JsonData::userName, "li");
    EXPECT_FALSE(Shown("Loading"));
    // Further frames would bring out a second category request; exactly one is allowed for each
    // login.
    harness->RunFrames(10);
    EXPECT_EQ(RequestsTo("/api/service/stuffs").size(), 1u);
    EXPECT_EQ(JsonData::chineseDic.size(), 4u);
    // The category request carries the token like every other.
    EXPECT_EQ(RequestsTo("/api/service/stuffs")[0].Header("Authorization"), "Bearer acc-1");
}

// A customer already signed in, to see that a refused login leaves it alone.
void SignInOldCustomer() {
    // Writes the session directly, without a request. Filtertrend is left unset so that
    // ExpectOldCustomer can also notice a value that was added.
    JsonData::UserNmaeData old;
    old.CustomerID = "5";
    old.Filterproducts = "old-fp";
    old.Email = "old@example.com";
    old.Sex = 0;
    ASSERT_TRUE(JsonData::ApplyLogin(old, std::string("old"), std::string("old-pw")));
}

// The refused answers carry "new" in Filterproducts and the requests use new credentials, so a
// session that was only partly overwritten fails here.
void ExpectOldCustomer() {
    EXPECT_EQ(JsonData::cid, 5);
    EXPECT_EQ(JsonData::Filterproducts, "old-fp");
    EXPECT_EQ(JsonData::e_mail, "old@example.com");
    EXPECT_EQ(JsonData::userName, "old");
    EXPECT_EQ(JsonData::password, "old-pw");
    EXPECT_FALSE(JsonData::Filtertrend);
}

TEST_F(SessionTest, RefusedLoginsLeaveTheSessionAndStartNoCategoryRequest) {
    const struct {
        const char* body;
        // True where the answer does contain a customer but its id cannot be used. With no
        // customer at all it is an ordinary refusal, and nothing is logged about the id.
        bool logsWhy;
    } cases[] = {
        {R"({"data":null,"ResponseStatus":"401"})", false},
        {R"({"ResponseMessage":"wrong password"})", false},
        // A customer id that is not a decimal integer cannot be taken.
        {R"({"data":{"CustomerID":"abc","Filterproducts":"new"}})", true},
        {R"({"data":{"CustomerID":"12a","Filterproducts":"new"}})", true},
        {R"({"data":{"CustomerID":"","Filterproducts":"new"}})", true},
        {R"({"data":{"CustomerID":" 12","Filterproducts":"new"}})", true},
        {R"({"data":{"CustomerID":"1.5","Filterproducts":"new"}})", true},
        {R"({"data":{"CustomerID":"99999999999","Filterproducts":"new"}})", true},
        {R"({"data":{"CustomerID":null,"Filterproducts":"new"}})", true},
        {R"({"data":{"Filterproducts":"new"}})", true},
    };
    // Signed in once for the whole loop. The id must be a complete decimal number: "12a" and " 12"
    // are refused although they contain digits, and 99999999999 is refused although it is all
    // digits, since it exceeds 2147483647, the largest 32-bit value.
    SignInOldCustomer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server->SetResponse("/api/service/login", ScriptedResponse::Body(c.body));
        // Remembers where the log ends, so that the search below sees only this case's lines.
        // Without it, a message from an earlier case would count for the later ones.
        const size_t logLines = Log().size();
        std::vector<bool> answers;
        Run(net->PostLogin([&](bool b) { answers.push_back(b); }, std::string("new"),
                           std::string("new-pw")));
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_FALSE(Shown("Loading"));
        // A refusal is a valid answer, so the form is told through the callback and the error
        // panel stays closed.
        EXPECT_FALSE(Shown("ErrorPanel"));
        ExpectOldCustomer();
        const auto lines = Log();
        const bool said = std::any_of(
            lines.begin() + static_cast<long>(logLines), lines.end(), [](const std::string& l) {
                return l.find("CustomerID is not a decimal integer") != std::string::npos;
            });
        EXPECT_EQ(said, c.logsWhy);
    }
    harness->RunFrames(5);
    EXPECT_TRUE(RequestsTo("/api/service/stuffs").empty());
}

TEST_F(SessionTest, RegistrationHandsTheMessageOn) {
    // A missing ResponseMessage reaches the callback as no value, which differs from an empty
    // string.
    for (const auto& [body, expected] : std::vector<std::pair<std::string, JsonData::String>>{
             {R"({"ResponseMessage":"注册成功","ResponseStatus":200})", std::string("注册成功")},
             {R"({"ResponseStatus":200})", std::nullopt}}) {
        server->SetResponse("/api/service/UserRegistration", ScriptedResponse::Body(body));
        std::vector<JsonData::String> got;
        Run(net->PostRegister([&](const JsonData::String& m) { got.push_back(m); }, {}));
        EXPECT_EQ(got, std::vector<JsonData::String>{expected});
        EXPECT_FALSE(Shown("Loading"));
    }
}

TEST_F(SessionTest, UserUpdateLeavesTheSessionAsLoginWroteIt) {
    SignInOldCustomer();
    // The new password and e-mail address go to the server only. The session keeps the old ones
    // even though the update succeeded.
    Run(net->PostUserUpdate(std::string("changed-pw"), 1, std::string("new@example.com"),
                            std::string("139")));
    ExpectOldCustomer();
    EXPECT_TRUE(Logged("修改成功"));
}

TEST_F(SessionTest, NoSecretReachesTheLogOrTheErrorPanel) {
    // Each secret contains the same marker word, so one search of the log or the panel covers them
    // all.
    const std::string access = "tok-SECRET-access", refresh = "tok-SECRET-refresh";
    const std::string password = "pw-SECRET-1";
    server->SetResponse("/api/service/token", ScriptedResponse::Body(TokenBody(access, refresh)));
    // Asks for a token again, because Boot has already stored the ordinary one. The assertion
    // below makes sure the marked token is in use before anything is searched.
    net->GetToke();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(net->token, "Bearer " + access);

    // A login, a registration and an update that succeed; a store answer that echoes them.
    server->SetResponse("/api/service/login", ScriptedResponse::Body(kCustomer));
    Run(net->PostLogin(nullptr, std::string("li"), password));
    JsonData::VRClientCustomerStoreRequestModel reg;
    reg.Password = "pw-SECRET-2";
    Run(net->PostRegister(nullptr, reg));
    Run(net->PostUserUpdate(std::string("pw-SECRET-3"), 0, std::nullopt, std::nullopt));
    // Store requests write the answer body to the log, so an answer that repeats both tokens and
    // the password is the direct way for them to get there.
    server->SetResponse(
        "/api/service/materials-store",
        ScriptedResponse::Body("echo Bearer " + access + " " + refresh + " " + password));
    Run(net->PostMaterial(42, 1));
    // The line must still be logged; dropping it would hide the secrets but also lose the answer.
    EXPECT_TRUE(Logged("PostMaterial: echo"));

    // The same requests failing, with and without a transport.
    for (const auto& failure :
         {ScriptedResponse::Status(500, "Internal Server Error", "LoginPwd=" + password),
          ScriptedResponse::Failing(Mode::DropImmediately)}) {
        server->SetDefaultResponse(failure);
        Run(net->PostLogin(nullptr, std::string("li"), password));
        EXPECT_EQ(ErrorText().find("SECRET"), std::string::npos) << ErrorText();
        Run(net->PostRegister(nullptr, reg));
        Run(net->PostUserUpdate(std::string("pw-SECRET-3"), 0, std::nullopt, std::nullopt));
        Run(net->PostMaterial(42, 1));
        EXPECT_EQ(ErrorText().find("SECRET"), std::string::npos) << ErrorText();
    }
    // The capture lives as long as the fixture, so this searches everything logged since the test
    // began.
    EXPECT_EQ(LogText().find("SECRET"), std::string::npos) << LogText();
    // Shows that secrets were replaced by a mask, not merely absent.
    EXPECT_TRUE(Logged("***"));
}

}  // namespace
}  // namespace net_test
