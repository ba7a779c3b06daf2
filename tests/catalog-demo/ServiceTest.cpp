// Answers of catalog-demo as a client sees them: member names, the fixed catalogue ids, search,
// filters, registration, login and collections.
#include <gtest/gtest.h>

#include <set>

#include "HttpClient.h"
#include "catalog_demo/Testing.h"
#include "support/ServiceMembers.h"

using demo_test::Client;
using demo_test::MaterialQuery;
using nlohmann::json;
namespace members = test_support::members;

namespace {

// Each test runs against a server of its own and a client already signed in as the demo customer.
// Tests may therefore register names, change the demo password or collect materials: SetUp signs
// in with the original password again, so none of that may reach the next test. The helpers send
// through the fixture's client; a test about another customer creates its own Client on the same
// server.
class ServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = catalog_demo::StartTestServer();
        client = std::make_unique<Client>(*server);
        // The token comes before the login, here and for each further client below. A fatal
        // failure in SetUp makes gtest skip the test body, so no test runs without a session.
        ASSERT_TRUE(client->Token());
        ASSERT_TRUE(client->Login(catalog_demo::Server::DemoLogin(),
                                  catalog_demo::Server::DemoPassword({})));
    }
    // Status and content type are checked with EXPECT, so a wrong answer is reported with its path
    // and the first 300 bytes of the body, and the test carries on.
    json GetJson(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& q = {}) {
        auto r = client->Get(path, q);
        EXPECT_EQ(r.status, 200) << path << " " << r.body.substr(0, 300);
        EXPECT_EQ(r.headers["content-type"], "application/json; charset=utf-8");
        return r.Json();
    }
    // Posts form fields and expects HTTP 200. Refusals such as a taken login name also arrive with
    // HTTP 200 and carry their code in the body, so they can go through here; a request that
    // should give another HTTP status has to call client->Post itself.
    json PostJson(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& f) {
        auto r = client->Post(path, f);
        EXPECT_EQ(r.status, 200) << path << " " << r.body.substr(0, 300);
        return r.Json();
    }
    // Returns only the data array of a material query made for the signed-in customer. A zero
    // leaves its criterion open: Materials(12, 0, 0) is everything under root 12, and one = 0
    // spans the roots.
    json Materials(int one, int two, int three, const std::string& word = "", int isres = 0,
                   int minp = 0, int maxp = 0, int app = 0) {
        return PostJson(
            "/api/service/stuffs-materials",
            MaterialQuery(one, two, three, client->cid, word, isres, minp, maxp, app))["data"];
    }
    std::vector<int> ChildIds(int id) {
        std::vector<int> ids;
        // The json(...) copy is needed: indexing the returned temporary gives a reference into it,
        // and the temporary would be gone before the loop body runs. The copy is itself bound by
        // the range-for and lives until the loop ends.
        for (auto& c : json(GetJson("/api/service/stuffs-child",
                                    {{"id", std::to_string(id)}, {"Filtercategory", ""}})["data"]))
            ids.push_back(c["CategoryId"]);
        return ids;
    }
    // Checks presence only: a member holding null passes, and extra members are ignored. The
    // function returns void because ASSERT_TRUE needs that, and a failed assertion leaves just
    // this helper, not the calling test.
    static void ExpectMembers(const json& object, const std::vector<std::string>& names) {
        ASSERT_TRUE(object.is_object());
        for (const auto& n : names)
            EXPECT_TRUE(object.contains(n))
                << "missing member " << n << " in " << object.dump().substr(0, 200);
    }
    static void ExpectStatusMembers(const json& j) { ExpectMembers(j, members::kStatus); }
    // Declared before the client, so it is destroyed after it: members go in reverse order, and
    // the client never outlives the server it was built on.
    std::unique_ptr<catalog_demo::Server> server;
    std::unique_ptr<Client> client;
};

TEST_F(ServiceTest, TokenAnswerHasTheTokenMembers) {
    // Built by hand instead of through Client::Token, so that the test can look at the raw token
    // answer with all its members.
    demo_test::Request r;
    r.method = "POST";
    r.target = "/api/service/token";
    r.body = "grant_type=client_credentials&client_id=qoru";
    r.headers = {"Content-Type: application/x-www-form-urlencoded"};
    auto res = demo_test::Send(client->base(), r);
    ASSERT_EQ(res.status, 200);
    auto j = res.Json();
    ExpectMembers(j, members::kToken);
    EXPECT_EQ(j["access_token"].get<std::string>().size(), 64u);  // 256 random bits in hex
    EXPECT_NE(j["access_token"], j["refresh_token"]);
    // A JSON integer is required; the same number sent as a string or with a fraction would fail.
    EXPECT_TRUE(j["expires_in"].is_number_integer());
}

TEST_F(ServiceTest, CategoryTreeHasTheIdsTheClientRelyOn) {
    auto roots = GetJson("/api/service/stuffs");
    ExpectStatusMembers(roots);
    // A set compares the ids without regard to their order; only the first two positions are
    // pinned, by name, further down.
    std::set<int> rootIds;
    for (auto& c : roots["data"]) {
        ExpectMembers(c, members::kCategory);
        // The parent id travels as a string while CategoryId is a number, and both types are part
        // of the contract.
        EXPECT_TRUE(c["ParentId"].is_string());
        rootIds.insert(c["CategoryId"].get<int>());
    }
    EXPECT_EQ(rootIds, (std::set<int>{1, 12, 46, 56, 57, 58, 59}));
    EXPECT_EQ(roots["data"][0]["CategoryName"], "数字花纹");
    EXPECT_EQ(roots["data"][1]["CategoryName"], "数字样品");

    // Vectors are compared here, so the children must be complete and in this order. An empty list
    // states that the root has no children: the answer must still be HTTP 200 with nothing in
    // data.
    const struct {
        int id;
        std::vector<int> children;
    } cases[] = {{1, {2, 8, 11}}, {12, {17, 28}}, {46, {47, 48, 55}}, {57, {}}, {58, {}}, {59, {}}};
    for (const auto& c : cases) EXPECT_EQ(ChildIds(c.id), c.children) << "children of " << c.id;
    // 28: its first child 29 is a group of fields one level deeper.
    auto fields = ChildIds(28);
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.front(), 29);
    EXPECT_FALSE(ChildIds(29).empty());
    // 17 has levels below its children; 47 and 48 have second-level colour-card types.
    bool deeper = false;
    // One child with a level below it is enough. Once deeper is true the || short-circuits, and no
    // further requests are sent.
    for (int c : ChildIds(17)) deeper = deeper || !ChildIds(c).empty();
    EXPECT_TRUE(deeper);
    EXPECT_FALSE(ChildIds(47).empty());
    EXPECT_FALSE(ChildIds(48).empty());
    EXPECT_TRUE(ChildIds(55).empty());
}

TEST_F(ServiceTest, MaterialsCarryEveryMemberAndTheIndexedPictureList) {
    auto samples = Materials(12, 0, 0);
    auto patterns = Materials(1, 0, 0);
    EXPECT_GE(samples.size(), 300u);
    EXPECT_GE(patterns.size(), 200u);
    int withResource = 0, withoutEnglish = 0;
    // Pointers let one loop cover both lists without copying hundreds of entries.
    for (const json* list : {&samples, &patterns}) {
        for (auto& m : *list) {
            ExpectMembers(m, members::kMaterial);
            EXPECT_TRUE(m["isCollect"].is_boolean());
            const std::string imgs = m["Imglist"];
            // a.jpg, a_1.jpg, a_2.jpg: the first without "_", then increasing indexes.
            std::vector<std::string> parts;
            size_t start = 0;
            // Splits at commas. For "a.jpg,a_1.jpg" the first comma is at 5, giving "a.jpg" and
            // start 6; the next find returns npos, so the rest, "a_1.jpg", is stored and the loop
            // ends. The last part is pushed before the break, otherwise it would be lost. An empty
            // string yields one empty part, which the size check below rejects.
            while (true) {
                size_t end = imgs.find(',', start);
                parts.push_back(
                    imgs.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
            ASSERT_GE(parts.size(), 2u);
            EXPECT_EQ(parts[0].find('_'), std::string::npos);
            // The expected name is the first one without its four-character ".jpg", plus the
            // index: "a.jpg" gives "a", then "a_1.jpg" for i = 1 and "a_2.jpg" for i = 2. A gap or
            // a swapped pair therefore fails at the first wrong position.
            for (size_t i = 1; i < parts.size(); ++i)
                EXPECT_EQ(parts[i], parts[0].substr(0, parts[0].size() - 4) + "_" +
                                        std::to_string(i) + ".jpg");
            EXPECT_GT(m["ImgUrl"].get<std::string>().size(), 6u);
            // These two members are optional in value though not in presence. The counters make
            // sure the catalogue really contains materials with a resource and materials without
            // an English name, so clients meet both cases.
            if (m["MaterialResource"].is_string()) ++withResource;
            if (m["SampleName_English"].is_null()) ++withoutEnglish;
            // The price is a string; the price filter test below relies on that when it converts
            // it.
            EXPECT_TRUE(m["Guideprice"].is_string());
        }
    }
    EXPECT_GT(withResource, 0);
    EXPECT_GT(withoutEnglish, 0);
    // List pictures are the keys of the client's caches: unique.
    std::set<std::string> keys;
    // Both lists go into one set, so the final size equals the sum only if no picture repeats
    // within a list or between samples and patterns.
    for (auto& m : samples) keys.insert(m["ImgUrl"].get<std::string>());
    for (auto& m : patterns) keys.insert(m["ImgUrl"].get<std::string>());
    EXPECT_EQ(keys.size(), samples.size() + patterns.size());
}

TEST_F(ServiceTest, CategoryQueriesNarrowBySubtree) {
    auto wood = Materials(12, 17, 18);  // wood and every kind of wood below it
    ASSERT_FALSE(wood.empty());
    for (auto& m : wood)
        EXPECT_TRUE(m["CategoryListById"].get<std::string>().find("18") != std::string::npos);
    // A narrower third id: each hit must carry exactly 60 as its ThreeclassId, and the list must
    // be strictly shorter than the one for 18, which shows that the third id has an effect.
    auto oak = Materials(12, 17, 60);
    ASSERT_FALSE(oak.empty());
    EXPECT_LT(oak.size(), wood.size());
    for (auto& m : oak) EXPECT_EQ(m["ThreeclassId"], 60);
    auto stripes = Materials(1, 2, 3);
    ASSERT_FALSE(stripes.empty());
    for (auto& m : stripes) {
        EXPECT_EQ(m["OneclassId"], 1);
        EXPECT_EQ(m["TwoclassId"], 2);
    }
    // An unknown id is not an error: the answer keeps HTTP 200, which PostJson checks, and the
    // list is empty.
    EXPECT_TRUE(Materials(12, 17, 9999).empty());
}

TEST_F(ServiceTest, SearchMatchesNamesAndNumbersInBothLanguages) {
    // The unfiltered list serves twice: it supplies a name and a number that must exist in the
    // catalogue, and its size is the upper limit for each search. m refers into it, so it has to
    // stay alive for the whole test.
    auto all = Materials(12, 0, 0);
    const json& m = all[5];
    const struct {
        std::string word;
    } words[] = {{m["SampleName"].get<std::string>()},
                 {m["SampleNumber"].get<std::string>()},
                 {"oak"},
                 {"OAK"},
                 {"橡木"}};
    for (const auto& w : words) {
        auto found = Materials(12, 0, 0, w.word);
        EXPECT_FALSE(found.empty()) << w.word;
        // Strictly fewer hits than the full list: a server that ignored the word would return
        // everything and pass the check above.
        EXPECT_LT(found.size(), all.size()) << w.word;
    }
    auto patterns = Materials(1, 0, 0, "HW0401");
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0]["id"], 401);
    EXPECT_TRUE(Materials(12, 0, 0, "no such material anywhere").empty());
    EXPECT_TRUE(Materials(12, 0, 0, "%").empty());  // no pattern characters
}

TEST_F(ServiceTest, PriceBoundsApplicationFieldAndResourceFilters) {
    // Guideprice is text, so it is converted before comparing; as strings, "90" would sort above
    // "100". std::stoi throws if the text does not start with a number, which gtest reports as a
    // failure.
    auto priceOf = [](const json& m) { return std::stoi(m["Guideprice"].get<std::string>()); };
    // Both bounds are inclusive: prices of exactly 100 and 150 are accepted.
    auto bounded = Materials(12, 0, 0, "", 0, 100, 150);
    ASSERT_FALSE(bounded.empty());
    for (auto& m : bounded) {
        EXPECT_GE(priceOf(m), 100);
        EXPECT_LE(priceOf(m), 150);
    }
    auto lower = Materials(12, 0, 0, "", 0, 200, 0);  // maxprice 0: unbounded above
    ASSERT_FALSE(lower.empty());
    for (auto& m : lower) EXPECT_GE(priceOf(m), 200);
    // A minimum above the maximum gives an empty list; the bounds are not swapped and the request
    // is not refused.
    EXPECT_TRUE(Materials(12, 0, 0, "", 0, 300, 100).empty());

    // Filtering by a group id must reach the fields below it. Comparing sets demands that each of
    // the four fields occurs at least once and that no other field slips in.
    auto group = Materials(12, 0, 0, "", 0, 0, 0, 29);  // the group: fields 30 to 33
    ASSERT_FALSE(group.empty());
    std::set<int> fields;
    for (auto& m : group) fields.insert(m["ApplicationId"].get<int>());
    EXPECT_EQ(fields, (std::set<int>{30, 31, 32, 33}));
    for (auto& m : Materials(12, 0, 0, "", 0, 0, 0, 35)) EXPECT_EQ(m["ApplicationId"], 35);

    // With no root given and isres set to 1, only materials with a resource may come back, and
    // they have to include samples (root 12) as well as patterns (root 1).
    auto res = Materials(0, 0, 0, "", 1);
    ASSERT_FALSE(res.empty());
    bool sample = false, pattern = false;
    for (auto& m : res) {
        EXPECT_TRUE(m["MaterialResource"].is_string());
        sample = sample || m["OneclassId"] == 12;
        pattern = pattern || m["OneclassId"] == 1;
    }
    EXPECT_TRUE(sample && pattern);
}

TEST_F(ServiceTest, BooksColourCardsTrendsCompaniesInformationTemplates) {
    auto books = PostJson("/api/service/book-list", {{"ParentID", "30"}});
    ExpectStatusMembers(books);
    ASSERT_FALSE(books["data"].empty());
    for (auto& b : books["data"]) {
        ExpectMembers(b, members::kBook);
        EXPECT_EQ(b["ParentId"], "30");
        ASSERT_FALSE(b["Product"].empty());
        // A book embeds whole materials, with the same members as the entries of the material
        // list.
        for (auto& m : b["Product"]) ExpectMembers(m, members::kMaterial);
    }
    EXPECT_EQ(PostJson("/api/service/book-list", {{"ParentID", "28"}})["data"].size(), 40u);

    // Zero for both type fields means all cards. This answer has no ResponseStatus, unlike the
    // book and trend lists, so ExpectStatusMembers must not be used on it.
    auto cards = GetJson("/api/service/Colorcard-List", {{"ColourAtlaTypeID", "0"},
                                                         {"ColourAtlaTwoType", "0"},
                                                         {"UserID", std::to_string(client->cid)},
                                                         {"Filtercolouratla", ""}});
    EXPECT_FALSE(cards.contains("ResponseStatus"));
    ASSERT_GE(cards["data"].size(), 150u);
    int pictureOnly = 0, nameless = 0;
    for (auto& c : cards["data"]) {
        ExpectMembers(c, members::kColourCard);
        EXPECT_TRUE(c["ColourAtlaId"].is_string());
        // A card either has a colour value of exactly seven characters or has null. Both kinds
        // must occur, as must cards without a name, so a client has to cope with null in either
        // member.
        if (c["ColourValue"].is_null()) {
            ++pictureOnly;
        } else {
            EXPECT_EQ(c["ColourValue"].get<std::string>().size(), 7u);
        }
        if (c["ColourAtlaName"].is_null()) ++nameless;
    }
    EXPECT_GT(pictureOnly, 0);
    EXPECT_GT(nameless, 0);
    auto reds = GetJson("/api/service/Colorcard-List", {{"ColourAtlaTypeID", "47"},
                                                        {"ColourAtlaTwoType", "49"},
                                                        {"UserID", "0"},
                                                        {"Filtercolouratla", ""}});
    ASSERT_FALSE(reds["data"].empty());
    for (auto& c : reds["data"]) EXPECT_EQ(c["ColourAtlaTwoType"], 49);

    auto trends = GetJson("/api/service/Trends-List", {{"Filtertrend", ""}});
    ExpectStatusMembers(trends);
    ASSERT_FALSE(trends["data"].empty());
    ExpectMembers(trends["data"][0], members::kTrend);

    auto companies = GetJson("/api/service/GetCompany");
    ExpectStatusMembers(companies);
    // Counts how often each name occurs. The data must hold at least one name twice, so a
    // company's name does not identify it.
    std::map<std::string, int> names;
    for (auto& c : companies["data"]) {
        ExpectMembers(c, members::kCompany);
        ++names[c["Companyname"].get<std::string>()];
    }
    bool duplicate = false;
    for (auto& [n, count] : names) duplicate = duplicate || count > 1;
    EXPECT_TRUE(duplicate) << "two companies share one name";

    auto info = GetJson("/api/service/GetCompanyInformation");
    EXPECT_FALSE(info.contains("ResponseStatus"));
    // Indexed by id so that single nodes can be checked whatever their order in the answer. If an
    // id is absent, nodes[id] creates a null entry and the comparisons below fail instead of
    // reading out of range.
    std::map<int, json> nodes;
    for (auto& n : info["data"]) {
        ExpectMembers(n, members::kInformation);
        nodes[n["CompanyInformationId"]] = n;
    }
    // NodeType decides which member holds the content: 2 goes with VideoModel, 1 with TextModel
    // and 3 with LinkAddress. The lists are asserted non-empty before their first element is read.
    for (int id : {2, 7}) {
        EXPECT_EQ(nodes[id]["NodeType"], 2);
        ASSERT_FALSE(nodes[id]["VideoModel"].empty());
        ExpectMembers(nodes[id]["VideoModel"][0], members::kInformationVideo);
    }
    for (int id : {10, 11}) {
        EXPECT_EQ(nodes[id]["NodeType"], 1);
        ASSERT_FALSE(nodes[id]["TextModel"].empty());
        ExpectMembers(nodes[id]["TextModel"][0], members::kInformationText);
    }
    EXPECT_EQ(nodes[9]["NodeType"], 3);
    EXPECT_EQ(nodes[9]["ContentTtype"], 2);
    EXPECT_TRUE(nodes[9]["LinkAddress"].is_string());

    auto templates = GetJson("/api/service/templates");
    ExpectStatusMembers(templates);
    ASSERT_FALSE(templates["data"].empty());
    // At least one template must have exactly this model path, non-ASCII characters included; the
    // others may have different ones.
    bool defaultModel = false;
    for (auto& t : templates["data"]) {
        ExpectMembers(t, members::kTemplate);
        defaultModel =
            defaultModel || t["WhiteTemplateModelAndroidUrl"] == "/Image/mat/女中靴_01.txt";
    }
    EXPECT_TRUE(defaultModel);
}

TEST_F(ServiceTest, RegistrationValidatesAndRefusesATakenName) {
    // The defaults for company and sex are valid values, so a call only spells out what it is
    // about. The outcome is read from ResponseStatus in the body, since the HTTP status stays 200
    // for refusals too.
    auto reg = [this](const std::string& login, const std::string& password,
                      const std::string& email, const std::string& phone,
                      const std::string& company = "2", const std::string& sex = "1") {
        return PostJson("/api/service/UserRegistration", {{"LoginName", login},
                                                          {"Password", password},
                                                          {"CustomerName", "新户"},
                                                          {"Sex", sex},
                                                          {"CompanyId", company},
                                                          {"Email", email},
                                                          {"PhoneNumber", phone}});
    };
    auto ok = reg("newcomer", "secret123", "new@example.com", "13700000000");
    ExpectStatusMembers(ok);
    EXPECT_EQ(ok["ResponseStatus"], 200) << ok.dump();
    // Password, e-mail and phone all differ from the first registration, so the login name alone
    // causes the 409.
    auto taken = reg("newcomer", "other12345", "x@example.com", "");
    EXPECT_EQ(taken["ResponseStatus"], 409);
    EXPECT_TRUE(taken["ResponseMessage"].is_string());
    EXPECT_EQ(reg("demo", "secret123", "", "")["ResponseStatus"], 409);
    // Each row breaks one field and keeps the others valid: name too short, name with a space,
    // short password, malformed e-mail, malformed phone, unknown company, unknown sex. "fine" can
    // be reused because a refused registration must not take the name; otherwise a later row would
    // get 409 instead of 400.
    const struct {
        const char* login;
        const char* password;
        const char* email;
        const char* phone;
        const char* company;
        const char* sex;
    } bad[] = {{"ab", "secret123", "", "", "2", "1"},
               {"bad name", "secret123", "", "", "2", "1"},
               {"fine", "short", "", "", "2", "1"},
               {"fine", "secret123", "not-an-email", "", "2", "1"},
               {"fine", "secret123", "", "phone?", "2", "1"},
               {"fine", "secret123", "", "", "999", "1"},
               {"fine", "secret123", "", "", "2", "7"}};
    for (const auto& b : bad) {
        auto r = reg(b.login, b.password, b.email, b.phone, b.company, b.sex);
        EXPECT_EQ(r["ResponseStatus"], 400)
            << b.login << " " << b.password << " " << b.email << " " << r.dump();
        EXPECT_FALSE(r["ResponseMessage"].get<std::string>().empty());
    }
    // The new customer signs in; the rights come from the company.
    Client other(*server);
    ASSERT_TRUE(other.Token());
    // The wrong password is tried first, so the login after it also shows that one failed attempt
    // does not block the account.
    EXPECT_FALSE(other.Login("newcomer", "wrong-password"));
    ASSERT_TRUE(other.Login("newcomer", "secret123"));
    // The login is repeated as a plain request to see the whole answer. Its ResponseStatus is the
    // string "200", whereas registration answers with the number 200.
    auto login =
        other.Post("/api/service/login", {{"LoginName", "newcomer"}, {"LoginPwd", "secret123"}})
            .Json();
    EXPECT_EQ(login["ResponseStatus"], "200");
    ExpectMembers(login["data"], members::kCustomer);
    EXPECT_EQ(login["data"]["Viewguideprice"], true);
    EXPECT_EQ(login["data"]["Viewpricerange"], false);
}

TEST_F(ServiceTest, WrongCredentialsGiveAnAnswerWithoutData) {
    // A known name with a wrong password, an unknown name, and empty fields are all answered the
    // same way: HTTP 200, a string status and no data member. The missing data is what tells a
    // client that the login failed.
    for (auto [name, password] : std::vector<std::pair<std::string, std::string>>{
             {"demo", "wrong"}, {"nobody", "whatever"}, {"", ""}}) {
        auto r = client->Post("/api/service/login", {{"LoginName", name}, {"LoginPwd", password}});
        EXPECT_EQ(r.status, 200);
        auto j = r.Json();
        EXPECT_FALSE(j.contains("data")) << j.dump();
        EXPECT_TRUE(j["ResponseStatus"].is_string());
    }
}

TEST_F(ServiceTest, UserUpdateChangesThePassword) {
    auto r = PostJson("/api/service/UserUpdate", {{"LoginName", "demo"},
                                                  {"Password", "changed-pw"},
                                                  {"Sex", "0"},
                                                  {"Email", "d@example.com"},
                                                  {"PhoneNumber", "123456"},
                                                  {"CustomerID", std::to_string(client->cid)}});
    EXPECT_EQ(r["ResponseStatus"], 200) << r.dump();
    // A separate client tests the new credentials from scratch: the old password has to stop
    // working and the new one has to be accepted.
    Client again(*server);
    ASSERT_TRUE(again.Token());
    EXPECT_FALSE(again.Login("demo", catalog_demo::Server::DemoPassword({})));
    ASSERT_TRUE(again.Login("demo", "changed-pw"));
    auto data =
        again.Post("/api/service/login", {{"LoginName", "demo"}, {"LoginPwd", "changed-pw"}})
            .Json()["data"];
    EXPECT_EQ(data["Email"], "d@example.com");
    // Sent as the string "0" but returned as a number.
    EXPECT_EQ(data["Sex"], 0);
}

TEST_F(ServiceTest, CollectionsRoundTrip) {
    const std::string cid = std::to_string(client->cid);
    // 7 and 3 are samples, 405 is a pattern. Collecting 7 before 3 makes the order check below
    // meaningful, because sorting by id would give 3 first.
    for (const char* mid : {"7", "3", "405"})
        PostJson("/api/service/materials-store", {{"cid", cid}, {"mid", mid}});
    // The repeat must not move the entry either: 7 is still expected in first place afterwards.
    PostJson("/api/service/materials-store", {{"cid", cid}, {"mid", "7"}});  // twice: still once
    auto samples = PostJson("/api/service/materials-stores",
                            {{"cid", cid}, {"OneclassId", "12"}, {"Filterproducts", ""}});
    ExpectStatusMembers(samples);
    ASSERT_EQ(samples["data"].size(), 2u);
    EXPECT_EQ(samples["data"][0]["id"], 7);  // in the order collected
    EXPECT_EQ(samples["data"][1]["id"], 3);
    for (auto& m : samples["data"]) EXPECT_EQ(m["isCollect"], true);
    auto patterns = PostJson("/api/service/materials-stores",
                             {{"cid", cid}, {"OneclassId", "1"}, {"Filterproducts", ""}});
    ASSERT_EQ(patterns["data"].size(), 1u);
    EXPECT_EQ(patterns["data"][0]["id"], 405);
    // The ordinary list has to show the same state: the query carries the customer id, and
    // isCollect must be true for 7 and 3 and false for all other samples.
    for (auto& m : Materials(12, 0, 0)) EXPECT_EQ(m["isCollect"], m["id"] == 7 || m["id"] == 3);
    PostJson("/api/service/materials-unstore", {{"cid", cid}, {"mid", "7"}});
    samples = PostJson("/api/service/materials-stores",
                       {{"cid", cid}, {"OneclassId", "12"}, {"Filterproducts", ""}});
    ASSERT_EQ(samples["data"].size(), 1u);
    // An unknown material is refused with a real HTTP 404, so this goes through client->Post;
    // PostJson would report the status as a failure.
    EXPECT_EQ(client->Post("/api/service/materials-store", {{"cid", cid}, {"mid", "99999"}}).status,
              404);

    // The field names differ between the two calls: the card is AtlaId when stored and
    // ColourAtlaId when removed further down.
    PostJson("/api/service/ColourAtla-store", {{"AtlaId", "12"}, {"CustomerID", cid}});
    PostJson("/api/service/ColourAtla-store", {{"AtlaId", "100"}, {"CustomerID", cid}});
    // Asks the server again at each call, so it can be used before and after the removal. The text
    // "null" in both type fields sets no restriction. The auto return type copies the array out of
    // the temporary answer.
    auto list = [&] {
        return GetJson("/api/service/ColorcardCollection-List", {{"UserID", cid},
                                                                 {"ColourAtlaTypeID", "null"},
                                                                 {"ColourAtlaTwoType", "null"},
                                                                 {"Filtercolouratla", ""}})["data"];
    };
    auto cards = list();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]["ColourAtlaId"], "12");
    EXPECT_EQ(cards[0]["isCollect"], true);
    PostJson("/api/service/ColourAtla-unstore", {{"CustomerID", cid}, {"ColourAtlaId", "12"}});
    cards = list();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]["ColourAtlaId"], "100");
    // Another customer sees nothing of this.
    Client guest(*server);
    ASSERT_TRUE(guest.Token());
    ASSERT_TRUE(guest.Login("guest", catalog_demo::Server::DemoPassword({})));
    // Sent through the guest's own client, since PostJson would use the demo customer's.
    // OneclassId 0 covers samples and patterns together, so an empty list means nothing was shared
    // at all.
    auto theirs =
        guest
            .Post("/api/service/materials-stores",
                  {{"cid", std::to_string(guest.cid)}, {"OneclassId", "0"}, {"Filterproducts", ""}})
            .Json();
    EXPECT_TRUE(theirs["data"].empty());
}

TEST_F(ServiceTest, CustomerFiltersNarrowWhatTheGuestSees) {
    Client guest(*server);
    ASSERT_TRUE(guest.Token());
    ASSERT_TRUE(guest.Login("guest", catalog_demo::Server::DemoPassword({})));
    auto login =
        guest
            .Post("/api/service/login",
                  {{"LoginName", "guest"}, {"LoginPwd", catalog_demo::Server::DemoPassword({})}})
            .Json()["data"];
    EXPECT_EQ(login["Viewguideprice"], false);
    // The filter comes from the login answer, and the client is expected to send it back with its
    // category requests, as the lambda below does.
    const std::string filterCategory = login["Filtercategory"];
    auto children = [&](int id) {
        std::vector<int> ids;
        // The answer is kept in a named variable so that the array being looped over stays alive.
        const json answer =
            guest
                .Get("/api/service/stuffs-child",
                     {{"id", std::to_string(id)}, {"Filtercategory", filterCategory}})
                .Json();
        for (auto& c : answer["data"]) ids.push_back(c["CategoryId"]);
        return ids;
    };
    // Compared with the demo customer's tree, 1 loses 8 and 11, and 46 loses 48 and 55, while 12
    // keeps both of its children.
    EXPECT_EQ(children(1), (std::vector<int>{2}));
    EXPECT_EQ(children(12), (std::vector<int>{17, 28}));
    EXPECT_EQ(children(17), (std::vector<int>{18, 19}));
    EXPECT_EQ(children(46), (std::vector<int>{47}));
    EXPECT_FALSE(children(28).empty());  // the whole subtree of a listed id stays visible

    // The stored filter applies even when the request sends an empty one.
    auto mats = guest.Post("/api/service/stuffs-materials", MaterialQuery(0, 0, 0, guest.cid))
                    .Json()["data"];
    ASSERT_FALSE(mats.empty());
    for (auto& m : mats) {
        // The commas at both ends make the search match whole ids: "12,17,18" becomes
        // ",12,17,18,", which contains ",18," but not ",2,", although a plain search for "2" would
        // hit the 12.
        const std::string path = "," + m["CategoryListById"].get<std::string>() + ",";
        EXPECT_TRUE(path.find(",2,") != std::string::npos ||
                    path.find(",18,") != std::string::npos ||
                    path.find(",19,") != std::string::npos)
            << path;
    }
    // A filter sent with the request narrows further.
    auto narrowed = guest
                        .Post("/api/service/stuffs-materials",
                              MaterialQuery(0, 0, 0, guest.cid, "", 0, 0, 0, 0, "19"))
                        .Json()["data"];
    ASSERT_FALSE(narrowed.empty());
    // Strictly fewer, so the list for 19 alone must leave out something the stored filter allows.
    EXPECT_LT(narrowed.size(), mats.size());
    auto cards = guest
                     .Get("/api/service/Colorcard-List", {{"ColourAtlaTypeID", "0"},
                                                          {"ColourAtlaTwoType", "0"},
                                                          {"UserID", std::to_string(guest.cid)},
                                                          {"Filtercolouratla", ""}})
                     .Json()["data"];
    ASSERT_FALSE(cards.empty());
    // The request names no type and sends an empty filter, yet only type 47 may appear, the one
    // child of 46 that the guest sees.
    for (auto& c : cards) EXPECT_EQ(c["ColourAtlaType"], 47);
    auto trends = guest.Get("/api/service/Trends-List", {{"Filtertrend", ""}}).Json()["data"];
    EXPECT_EQ(trends.size(), 4u);
    auto books = guest.Post("/api/service/book-list", {{"ParentID", "28"}}).Json()["data"];
    // Materials embedded in books are filtered as well: a product outside 18 and 19 must not reach
    // the guest by way of a book.
    for (auto& b : books)
        for (auto& m : b["Product"]) {
            const std::string path = "," + m["CategoryListById"].get<std::string>() + ",";
            EXPECT_TRUE(path.find(",18,") != std::string::npos ||
                        path.find(",19,") != std::string::npos)
                << path;
        }
}

}  // namespace
