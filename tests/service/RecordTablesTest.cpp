// The records carry the catalog service's exact member names (support/ServiceMembers.h), in
// the service's order, and start at their documented initial values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/JsonData.h"
#include "service/JsonModule.h"
#include "support/ServiceMembers.h"

namespace {

// Reads the names from the codec's own table, in table order, and copies them into strings so that
// the result compares directly with an expected list.
template <class T>
std::vector<std::string> NamesOf() {
    std::vector<std::string> names;
    for (const auto& member : json_codec::TableOf<T>().members()) names.emplace_back(member.name);
    return names;
}

namespace members = test_support::members;
using members::kStatus;
using members::Names;
using members::WithStatus;

TEST(RecordTables, MemberNamesAreTheServicesOwn) {
    // Each row pairs the names a record's table really holds with the names the service uses. The
    // record string serves only to label a failure.
    const struct {
        const char* record;
        Names actual, expected;
    } cases[] = {
        {"TokenData", NamesOf<JsonData::TokenData>(), members::kToken},
        {"UserNmaeData", NamesOf<JsonData::UserNmaeData>(), members::kCustomer},
        {"data", NamesOf<JsonData::data>(), members::kCategory},
        {"MaterialModel", NamesOf<JsonData::MaterialModel>(), members::kMaterial},
        {"MaterialcategoryBookModel", NamesOf<JsonData::MaterialcategoryBookModel>(),
         members::kBook},
        {"ColorData", NamesOf<JsonData::ColorData>(), members::kColourCard},
        {"Trends", NamesOf<JsonData::Trends>(), members::kTrend},
        {"Company", NamesOf<JsonData::Company>(), members::kCompany},
        {"CompanyInformation", NamesOf<JsonData::CompanyInformation>(), members::kInformation},
        {"CompanyInformationTextModel", NamesOf<JsonData::CompanyInformationTextModel>(),
         members::kInformationText},
        {"CompanyInformationVideoModel", NamesOf<JsonData::CompanyInformationVideoModel>(),
         members::kInformationVideo},
        {"ThreeSample", NamesOf<JsonData::ThreeSample>(), members::kTemplate},
        {"Stuffs", NamesOf<JsonData::Stuffs>(), WithStatus({"data"})},
        {"ThreeData", NamesOf<JsonData::ThreeData>(), WithStatus({"data"})},
        {"MaterialcategoryBookModelData", NamesOf<JsonData::MaterialcategoryBookModelData>(),
         WithStatus({"data"})},
        {"ColorList", NamesOf<JsonData::ColorList>(), {"data"}},
        {"GetTrendsData", NamesOf<JsonData::GetTrendsData>(), WithStatus({"data"})},
        {"GetCompang", NamesOf<JsonData::GetCompang>(), WithStatus({"data"})},
        {"GetCompanyInformationData", NamesOf<JsonData::GetCompanyInformationData>(), {"data"}},
        {"GetTreeSample", NamesOf<JsonData::GetTreeSample>(), WithStatus({"data"})},
        {"UserData", NamesOf<JsonData::UserData>(), WithStatus({"data"})},
        {"Register", NamesOf<JsonData::Register>(), kStatus},
        {"VRClientCustomerStoreRequestModel",
         NamesOf<JsonData::VRClientCustomerStoreRequestModel>(),
         {"CustomerID", "LoginName", "Password", "CustomerName", "Sex", "CompanyId", "Email",
          "PhoneNumber"}},
        {"Config", NamesOf<JsonData::Config>(), {"IP"}},
    };
    // Vector equality covers length and order, so two swapped members fail just as a missing one
    // does. EXPECT lets the loop go on, so one run reports every record that differs.
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.record;
}

TEST(RecordTables, UserDataStatusMembersAreStrings) {
    // The numbers are sent unquoted on purpose: string members have to accept them and keep their
    // text, so 200 becomes "200" and 2.5 becomes "2.5". ServiceName gets a 1 as well, which is
    // covered only by the parse succeeding.
    const auto u = JsonModule::Deserialize<JsonData::UserData>(
        R"({"ServiceName":1,"ResponseStatus":200,"ResponseStatusText":"OK","ResponseMessage":2.5})");
    // Must stop the test here, because the next lines dereference value.
    ASSERT_TRUE(u) << u.error;
    EXPECT_EQ(u.value->ResponseStatus, "200");
    EXPECT_EQ(u.value->ResponseMessage, "2.5");
    // ... while the other envelopes carry an integer status.
    EXPECT_FALSE(JsonModule::Deserialize<JsonData::ThreeData>(R"({"ResponseStatus":"200"})"));
}

// Tells an optional that holds an empty list from one that holds nothing. Code that loops over an
// envelope's data relies on the first state when the reply leaves the member out.
TEST(RecordTables, EnvelopeListsStartEmptyAndOthersNone) {
    // The left side guards the right: empty() is reached only when the optional holds a list.
    EXPECT_TRUE(JsonData::Stuffs{}.data && JsonData::Stuffs{}.data->empty());
    EXPECT_TRUE(JsonData::ThreeData{}.data && JsonData::ThreeData{}.data->empty());
    EXPECT_TRUE(JsonData::MaterialcategoryBookModelData{}.data);
    EXPECT_TRUE(JsonData::ColorList{}.data);
    EXPECT_TRUE(JsonData::GetTrendsData{}.data);
    EXPECT_TRUE(JsonData::GetCompang{}.data);
    EXPECT_TRUE(JsonData::GetCompanyInformationData{}.data);
    EXPECT_TRUE(JsonData::GetTreeSample{}.data);
    // UserData also has a data member, but it starts with no value, so it must be tested before it
    // is dereferenced.
    EXPECT_FALSE(JsonData::UserData{}.data);
    EXPECT_FALSE(JsonData::MaterialcategoryBookModel{}.Product);
    // Declared without braces, so the zero and the false have to come from the record's own
    // initial values and not from value-initialisation.
    const JsonData::MaterialModel m;
    EXPECT_EQ(m.id, 0);
    EXPECT_FALSE(m.isCollect);
    EXPECT_FALSE(m.ImgUrl);
    // The numbers are pinned because inserting or reordering an enumerator would silently shift
    // the ones after it.
    EXPECT_EQ(static_cast<int>(JsonData::MathType::HuaWen), 0);
    EXPECT_EQ(static_cast<int>(JsonData::MathType::YangPin), 1);
    EXPECT_EQ(static_cast<int>(JsonData::MathType::LingYu), 2);
    EXPECT_EQ(static_cast<int>(JsonData::MathType::Color), 3);
    // Checked at compile time: a different underlying size breaks the build, not just this test.
    static_assert(sizeof(JsonData::MathType) == 4);
}

}  // namespace
