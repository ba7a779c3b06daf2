// The access rules of catalog-demo: tokens, the customer a token is bound to, and malformed
// requests that must get a 4xx JSON answer while the server stays up.
#include <gtest/gtest.h>

#include <thread>

#include "HttpClient.h"
#include "catalog_demo/Testing.h"

using demo_test::Client;
using demo_test::Request;
using demo_test::Send;
using nlohmann::json;

namespace {

struct Endpoint {
    const char* method;
    const char* path;
    const char* fields;  // a well-formed request of the client, "%CID%" replaced by the customer id
};

const Endpoint kEndpoints[] = {
    {"POST", "/api/service/login", "LoginName=demo&LoginPwd=x"},
    {"POST", "/api/service/UserRegistration",
     "LoginName=someone&Password=secret123&CustomerName=ab&Sex=1&CompanyId=1&Email=&PhoneNumber="},
    {"POST", "/api/service/UserUpdate",
     "LoginName=demo&Password=secret123&Sex=1&Email=&PhoneNumber=&CustomerID=%CID%"},
    {"POST", "/api/service/materials-store", "cid=%CID%&mid=1"},
    {"POST", "/api/service/materials-unstore", "cid=%CID%&mid=1"},
    {"POST", "/api/service/materials-stores", "cid=%CID%&OneclassId=12&Filterproducts="},
    {"POST", "/api/service/ColourAtla-store", "AtlaId=1&CustomerID=%CID%"},
    {"POST", "/api/service/ColourAtla-unstore", "CustomerID=%CID%&ColourAtlaId=1"},
    {"GET", "/api/service/ColorcardCollection-List",
     "UserID=%CID%&ColourAtlaTypeID=null&ColourAtlaTwoType=null&Filtercolouratla="},
    {"GET", "/api/service/stuffs", ""},
    {"GET", "/api/service/stuffs-child", "id=12&Filtercategory="},
    {"GET", "/api/service/Colorcard-List",
     "ColourAtlaTypeID=47&ColourAtlaTwoType=0&UserID=%CID%&Filtercolouratla="},
    {"GET", "/api/service/Trends-List", "Filtertrend="},
    {"GET", "/api/service/GetCompany", ""},
    {"GET", "/api/service/GetCompanyInformation", ""},
    {"GET", "/api/service/templates", ""},
    {"POST", "/api/service/stuffs-materials",
     "OneclassId=12&TwoclassId=&ThreeclassId=&cid=%CID%&word=&isres=0&Filterproducts=&minprice=0&"
     "maxprice=0"},
    {"POST", "/api/service/book-list", "ParentID=30"},
};

std::string WithCid(std::string fields, const std::string& cid) {
    for (size_t p; (p = fields.find("%CID%")) != std::string::npos;) fields.replace(p, 5, cid);
    return fields;
}

Request Make(const Endpoint& e, const std::string& fields) {
    Request r;
    r.method = e.method;
    r.target = e.path;
    if (std::string(e.method) == "GET") {
        if (!fields.empty()) r.target += "?" + fields;
    } else {
        r.body = fields;
    }
    return r;
}

class SecurityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = catalog_demo::StartTestServer();
        client = std::make_unique<Client>(*server);
        ASSERT_TRUE(client->Token());
        ASSERT_TRUE(client->Login("demo", catalog_demo::Server::DemoPassword({})));
    }
    static void ExpectJsonError(const demo_test::Response& r, long status,
                                const std::string& what) {
        EXPECT_EQ(r.status, status) << what << ": " << r.body.substr(0, 200);
        auto j = r.Json();
        EXPECT_TRUE(j.is_object()) << what << ": not JSON: " << r.body.substr(0, 100);
        if (j.is_object()) {
            EXPECT_EQ(j.value("ResponseStatus", 0), status) << what;
        }
    }
    void ExpectAlive() {
        auto r = client->Get("/api/service/stuffs");
        ASSERT_EQ(r.status, 200);
    }
    std::unique_ptr<catalog_demo::Server> server;
    std::unique_ptr<Client> client;
};

TEST_F(SecurityTest, EveryEndpointAnswersWellFormedRequests) {
    const std::string cid = std::to_string(client->cid);
    for (const auto& e : kEndpoints) {
        auto r = client->Raw(Make(e, WithCid(e.fields, cid)));
        EXPECT_EQ(r.status, 200) << e.path << ": " << r.body.substr(0, 200);
        EXPECT_TRUE(r.Json().is_object()) << e.path;
    }
}

TEST_F(SecurityTest, WithoutAValidTokenEveryEndpointAnswers401) {
    const std::string cid = std::to_string(client->cid);
    const std::vector<std::vector<std::string>> headerSets = {
        {},
        {"Authorization: Bearer"},
        {"Authorization: Bearer 0000000000000000000000000000000000000000000000000000000000000000"},
        {"Authorization: Basic " + client->token},
        {"Authorization: " + client->token},
        {"Authorization: Bearer " + client->refresh},  // the refresh token is no access token
    };
    for (const auto& e : kEndpoints) {
        for (const auto& headers : headerSets) {
            Request r = Make(e, WithCid(e.fields, cid));
            r.headers = headers;
            r.headers.push_back("Content-Type: application/x-www-form-urlencoded");
            auto res = Send(client->base(), r);
            ExpectJsonError(
                res, 401,
                std::string(e.path) + (headers.empty() ? " no header" : " " + headers[0]));
            EXPECT_EQ(res.headers["www-authenticate"], "Bearer");
        }
    }
}

TEST(TokenTest, UnknownClientsGrantsAndExpiredTokensAreRefused) {
    catalog_demo::Options options;
    options.clientIds = {"qoru", "second"};
    options.accessTokenSeconds = 1;
    auto server = catalog_demo::StartTestServer(options);
    Client c(*server);
    EXPECT_FALSE(c.Token("intruder"));
    EXPECT_TRUE(c.Token("second"));
    const struct {
        const char* body;
        long status;
    } cases[] = {{"grant_type=client_credentials&client_id=intruder", 401},
                 {"grant_type=client_credentials", 400},
                 {"grant_type=password&client_id=qoru", 400},
                 {"client_id=qoru", 400},
                 {"grant_type=refresh_token&refresh_token=abc", 400},
                 {"grant_type=client_credentials&client_id=qoru&client_id=qoru", 400},
                 {"grant_type=client_credentials&client_id=%zz", 400}};
    for (const auto& k : cases) {
        Request r;
        r.method = "POST";
        r.target = "/api/service/token";
        r.body = k.body;
        r.headers = {"Content-Type: application/x-www-form-urlencoded"};
        auto res = Send(c.base(), r);
        EXPECT_EQ(res.status, k.status) << k.body;
        EXPECT_TRUE(res.Json().contains("error")) << k.body;
    }
    ASSERT_TRUE(c.Token());
    ASSERT_TRUE(c.Login("demo", catalog_demo::Server::DemoPassword({})));
    EXPECT_EQ(c.Get("/api/service/stuffs").status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(c.Get("/api/service/stuffs").status, 401);
    // A refresh keeps the login: the new token still acts for the customer.
    Request r;
    r.method = "POST";
    r.target = "/api/service/token";
    r.body = "grant_type=refresh_token&refresh_token=" + c.refresh;
    r.headers = {"Content-Type: application/x-www-form-urlencoded"};
    auto res = Send(c.base(), r);
    ASSERT_EQ(res.status, 200) << res.body;
    c.token = res.Json()["access_token"];
    auto stored =
        c.Post("/api/service/materials-stores",
               {{"cid", std::to_string(c.cid)}, {"OneclassId", "0"}, {"Filterproducts", ""}});
    EXPECT_EQ(stored.status, 200) << stored.body;
    // A refresh token works once.
    EXPECT_EQ(Send(c.base(), r).status, 400);
}

TEST_F(SecurityTest, RequestsNamingAnotherCustomerAre403) {
    const std::string other = std::to_string(client->cid + 1);
    for (const auto& e : kEndpoints) {
        const std::string fields = e.fields;
        if (fields.find("%CID%") == std::string::npos) continue;
        ExpectJsonError(client->Raw(Make(e, WithCid(fields, other))), 403,
                        std::string(e.path) + " other customer");
    }
    // UserUpdate with the right id but another login name.
    auto r = client->Post("/api/service/UserUpdate", {{"LoginName", "guest"},
                                                      {"Password", "secret123"},
                                                      {"Sex", "1"},
                                                      {"Email", ""},
                                                      {"PhoneNumber", ""},
                                                      {"CustomerID", std::to_string(client->cid)}});
    ExpectJsonError(r, 403, "UserUpdate other login name");
    // A token without a login acts for nobody: updates are refused, queries answer without
    // collections.
    Client anonymous(*server);
    ASSERT_TRUE(anonymous.Token());
    for (const auto& e : kEndpoints) {
        const std::string path = e.path;
        const std::string fields = e.fields;
        if (fields.find("%CID%") == std::string::npos) continue;
        const bool query = path.find("stuffs-materials") != std::string::npos ||
                           path.find("Colorcard-List") != std::string::npos;
        auto res = anonymous.Raw(Make(e, WithCid(fields, std::to_string(client->cid))));
        ExpectJsonError(res, 403, path + " without login");
        if (query) {
            EXPECT_EQ(anonymous.Raw(Make(e, WithCid(fields, "0"))).status, 200) << path;
        }
    }
    // Logging in as another customer moves the token to that customer.
    ASSERT_TRUE(anonymous.Login("guest", catalog_demo::Server::DemoPassword({})));
    EXPECT_EQ(anonymous
                  .Post("/api/service/materials-store",
                        {{"cid", std::to_string(anonymous.cid)}, {"mid", "1"}})
                  .status,
              200);
    EXPECT_EQ(anonymous
                  .Post("/api/service/materials-store",
                        {{"cid", std::to_string(client->cid)}, {"mid", "1"}})
                  .status,
              403);
}

TEST_F(SecurityTest, MalformedRequestsGet4xxAndTheServerStaysUp) {
    const std::string cid = std::to_string(client->cid);
    const std::string big(1024 * 1024 + 10, 'a');
    for (const auto& e : kEndpoints) {
        const std::string good = WithCid(e.fields, cid);
        std::vector<std::pair<std::string, std::string>> variants = {
            {"bad escape", good.empty() ? "a=%zz" : good + "&x=%zz"},
            {"truncated escape", good.empty() ? "a=%4" : good + "&x=%4"},
            {"invalid utf-8", good.empty() ? "a=%ff%fe" : good + "&x=%ff%fe"},
            {"nul byte", good.empty() ? "a=%00" : good + "&x=%00"},
            {"pair without =", good.empty() ? "garbage" : good + "&garbage"},
            {"empty name", good.empty() ? "=1" : good + "&=1"},
        };
        // Repeated, missing and non-integer fields.
        size_t amp = good.find('&');
        if (!good.empty()) {
            const std::string first = good.substr(0, amp);
            variants.push_back({"repeated field", good + "&" + first});
            variants.push_back(
                {"missing field", amp == std::string::npos ? "" : good.substr(amp + 1)});
            const std::string name = first.substr(0, first.find('='));
            variants.push_back(
                {"non-integer", name + "=1x" + (amp == std::string::npos ? "" : good.substr(amp))});
        }
        for (const auto& [what, fields] : variants) {
            auto res = client->Raw(Make(e, fields));
            const std::string label = std::string(e.path) + " " + what;
            // Login and registration with an unparsable text field answer 200 with a refusal only
            // for fields that are texts; all else must be a 4xx JSON answer.
            if (what == "non-integer" &&
                (std::string(e.path).find("login") != std::string::npos ||
                 std::string(e.path).find("UserRegistration") != std::string::npos ||
                 std::string(e.path).find("UserUpdate") != std::string::npos)) {
                EXPECT_LT(res.status, 500) << label;
                continue;
            }
            EXPECT_GE(res.status, 400) << label << ": " << res.body.substr(0, 200);
            EXPECT_LT(res.status, 500) << label;
            EXPECT_TRUE(res.Json().is_object()) << label;
        }
        // Oversized body, wrong method, wrong content type.
        Request huge = Make(e, "");
        huge.method = "POST";
        huge.body = big;
        ExpectJsonError(client->Raw(huge), 413, std::string(e.path) + " over 1 MB");
        Request wrong = Make(e, good);
        wrong.method = std::string(e.method) == "GET" ? "POST" : "GET";
        if (wrong.method == "GET") wrong.target += "?" + good;
        ExpectJsonError(client->Raw(wrong), 405, std::string(e.path) + " wrong method");
        if (std::string(e.method) == "POST") {
            Request typed = Make(e, good);
            typed.headers = {"Content-Type: text/plain"};
            auto res = Send(client->base(), [&] {
                typed.headers.push_back("Authorization: Bearer " + client->token);
                return typed;
            }());
            ExpectJsonError(res, 415, std::string(e.path) + " text/plain body");
        }
    }
    ExpectJsonError(client->Get("/api/service/no-such-thing"), 404, "unknown service");
    ExpectJsonError(
        client->Get("/api/service/stuffs-child", {{"id", "99999999999"}, {"Filtercategory", ""}}),
        400, "id overflow");
    ExpectJsonError(
        client->Get("/api/service/stuffs-child", {{"id", "-3"}, {"Filtercategory", ""}}), 400,
        "negative id");
    ExpectJsonError(
        client->Get("/api/service/stuffs-child", {{"id", "12"}, {"Filtercategory", "1,,2"}}), 400,
        "bad filter");
    ExpectAlive();
}

TEST_F(SecurityTest, RawGarbageOnTheSocketLeavesTheServerUp) {
    // Many concurrent clients with broken and good requests at once.
    std::vector<std::thread> threads;
    std::atomic<int> serverErrors{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                Request r;
                r.method = (i % 2) ? "POST" : "GET";
                r.target = (i % 3) ? "/api/service/stuffs-materials"
                                   : "/api/service/stuffs-child?id=" + std::to_string(t * i);
                r.body = (i % 4) ? "OneclassId=%%%&&&=="
                                 : "OneclassId=12&TwoclassId=&ThreeclassId=&cid=0&word=&isres=0&"
                                   "Filterproducts=&minprice=0&maxprice=0";
                auto res = client->Raw(r);
                if (res.status >= 500 || res.status == 0) ++serverErrors;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(serverErrors.load(), 0);
    // A request line that is not HTTP at all.
    Request junk;
    junk.method = "BREW";
    junk.target = "/api/service/stuffs";
    auto res = Send(client->base(), junk);
    EXPECT_GE(res.status, 400);
    ExpectAlive();
}

}  // namespace
