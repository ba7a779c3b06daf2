// Every answer of catalog-demo carries exactly the members of the client's record for it: the
// client's record tables (service/ServiceRecords.h) are the reference, and the shared member
// lists of the tests (support/ServiceMembers.h) must say the same.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "HttpClient.h"
#include "catalog_demo/Testing.h"
#include "service/JsonFields.h"
#include "service/ServiceRecords.h"
#include "support/ServiceMembers.h"

using demo_test::Client;
using nlohmann::json;
namespace members = test_support::members;

namespace {

template <class T>
members::Names NamesOf() {
    members::Names names;
    for (const auto& m : json_codec::TableOf<T>().members()) names.emplace_back(m.name);
    return names;
}

template <class T>
std::set<std::string> SetOf() {
    const auto names = NamesOf<T>();
    return {names.begin(), names.end()};
}

std::set<std::string> KeysOf(const json& object) {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.insert(it.key());
    return keys;
}

// The members of `object` are those of record T.
template <class T>
void ExpectRecord(const json& object, const std::string& where) {
    ASSERT_TRUE(object.is_object()) << where << ": " << object.dump().substr(0, 200);
    EXPECT_EQ(KeysOf(object), SetOf<T>()) << where;
}

// An envelope of type E whose `data` is a list of R.
template <class E, class R>
void ExpectList(const json& answer, const std::string& where) {
    ExpectRecord<E>(answer, where);
    ASSERT_TRUE(answer["data"].is_array()) << where;
    EXPECT_FALSE(answer["data"].empty()) << where << ": nothing to compare";
    for (const auto& item : answer["data"]) ExpectRecord<R>(item, where + " data[]");
}

TEST(MembersTest, TheSharedListsAreTheClientsRecordTables) {
    using namespace records;
    const struct {
        const char* record;
        members::Names table, list;
    } cases[] = {
        {"TokenData", NamesOf<TokenData>(), members::kToken},
        {"UserNmaeData", NamesOf<UserNmaeData>(), members::kCustomer},
        {"data", NamesOf<data>(), members::kCategory},
        {"MaterialModel", NamesOf<MaterialModel>(), members::kMaterial},
        {"MaterialcategoryBookModel", NamesOf<MaterialcategoryBookModel>(), members::kBook},
        {"ColorData", NamesOf<ColorData>(), members::kColourCard},
        {"Trends", NamesOf<Trends>(), members::kTrend},
        {"Company", NamesOf<Company>(), members::kCompany},
        {"CompanyInformation", NamesOf<CompanyInformation>(), members::kInformation},
        {"CompanyInformationVideoModel", NamesOf<CompanyInformationVideoModel>(),
         members::kInformationVideo},
        {"CompanyInformationTextModel", NamesOf<CompanyInformationTextModel>(),
         members::kInformationText},
        {"ThreeSample", NamesOf<ThreeSample>(), members::kTemplate},
        {"Register", NamesOf<Register>(), members::kStatus},
        {"Stuffs", NamesOf<Stuffs>(), members::WithStatus({"data"})},
    };
    for (const auto& c : cases) EXPECT_EQ(c.table, c.list) << c.record;
}

TEST(MembersTest, EveryAnswerHasTheMembersOfItsRecord) {
    using namespace records;
    auto server = catalog_demo::StartTestServer();
    Client c(*server);
    demo_test::Request token;
    token.method = "POST";
    token.target = "/api/service/token";
    token.body = "grant_type=client_credentials&client_id=qoru";
    token.headers = {"Content-Type: application/x-www-form-urlencoded"};
    const json tokenAnswer = demo_test::Send(c.base(), token).Json();
    ExpectRecord<TokenData>(tokenAnswer, "token");
    c.token = tokenAnswer.value("access_token", "");

    const json login =
        c.Post("/api/service/login",
               {{"LoginName", "demo"}, {"LoginPwd", catalog_demo::Server::DemoPassword({})}})
            .Json();
    ExpectRecord<UserData>(login, "login");
    ExpectRecord<UserNmaeData>(login["data"], "login data");
    c.cid = std::stoi(login["data"]["CustomerID"].get<std::string>());
    const std::string cid = std::to_string(c.cid);

    ExpectRecord<Register>(c.Post("/api/service/UserRegistration", {{"LoginName", "member-check"},
                                                                    {"Password", "secret123"},
                                                                    {"CustomerName", "Check"},
                                                                    {"Sex", "1"},
                                                                    {"CompanyId", "1"},
                                                                    {"Email", ""},
                                                                    {"PhoneNumber", ""}})
                               .Json(),
                           "UserRegistration");
    for (const auto& [path, form] :
         std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>{
             {"materials-store", {{"cid", cid}, {"mid", "3"}}},
             {"ColourAtla-store", {{"AtlaId", "12"}, {"CustomerID", cid}}},
             {"UserUpdate",
              {{"LoginName", "demo"},
               {"Password", catalog_demo::Server::DemoPassword({})},
               {"Sex", "1"},
               {"Email", ""},
               {"PhoneNumber", ""},
               {"CustomerID", cid}}}}) {
        ExpectRecord<Register>(c.Post("/api/service/" + path, form).Json(), path);
    }

    ExpectList<Stuffs, data>(c.Get("/api/service/stuffs").Json(), "stuffs");
    ExpectList<Stuffs, data>(
        c.Get("/api/service/stuffs-child", {{"id", "12"}, {"Filtercategory", ""}}).Json(),
        "stuffs-child");
    ExpectList<ThreeData, MaterialModel>(
        c.Post("/api/service/stuffs-materials", demo_test::MaterialQuery(12, 0, 0, c.cid)).Json(),
        "stuffs-materials");
    ExpectList<ThreeData, MaterialModel>(
        c.Post("/api/service/materials-stores",
               {{"cid", cid}, {"OneclassId", "0"}, {"Filterproducts", ""}})
            .Json(),
        "materials-stores");
    const json books = c.Post("/api/service/book-list", {{"ParentID", "30"}}).Json();
    ExpectList<MaterialcategoryBookModelData, MaterialcategoryBookModel>(books, "book-list");
    for (const auto& b : books["data"])
        for (const auto& m : b["Product"]) ExpectRecord<MaterialModel>(m, "book-list Product");
    ExpectList<ColorList, ColorData>(
        c.Get("/api/service/Colorcard-List", {{"ColourAtlaTypeID", "0"},
                                              {"ColourAtlaTwoType", "0"},
                                              {"UserID", cid},
                                              {"Filtercolouratla", ""}})
            .Json(),
        "Colorcard-List");
    ExpectList<ColorList, ColorData>(
        c.Get("/api/service/ColorcardCollection-List", {{"UserID", cid},
                                                        {"ColourAtlaTypeID", "null"},
                                                        {"ColourAtlaTwoType", "null"},
                                                        {"Filtercolouratla", ""}})
            .Json(),
        "ColorcardCollection-List");
    ExpectList<GetTrendsData, Trends>(
        c.Get("/api/service/Trends-List", {{"Filtertrend", ""}}).Json(), "Trends-List");
    ExpectList<GetCompang, Company>(c.Get("/api/service/GetCompany").Json(), "GetCompany");
    const json info = c.Get("/api/service/GetCompanyInformation").Json();
    ExpectList<GetCompanyInformationData, CompanyInformation>(info, "GetCompanyInformation");
    int videos = 0, texts = 0;
    for (const auto& n : info["data"]) {
        for (const auto& v : n["VideoModel"])
            ++videos, ExpectRecord<CompanyInformationVideoModel>(v, "VideoModel");
        for (const auto& t : n["TextModel"])
            ++texts, ExpectRecord<CompanyInformationTextModel>(t, "TextModel");
    }
    EXPECT_GT(videos, 0);
    EXPECT_GT(texts, 0);
    ExpectList<GetTreeSample, ThreeSample>(c.Get("/api/service/templates").Json(), "templates");
}

}  // namespace
