// The records carry the catalog service's exact member names, in the service's order, and
// start at their documented initial values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/JsonData.h"
#include "service/JsonModule.h"

namespace {

template <class T>
std::vector<std::string> NamesOf() {
    std::vector<std::string> names;
    for (const auto& member : json_codec::TableOf<T>().members()) names.emplace_back(member.name);
    return names;
}

using Names = std::vector<std::string>;
const Names kStatus = {"ServiceName", "ResponseStatus", "ResponseStatusText", "ResponseMessage"};

Names WithStatus(Names payload) {
    payload.insert(payload.end(), kStatus.begin(), kStatus.end());
    return payload;
}

TEST(RecordTables, MemberNamesAreTheServicesOwn) {
    const struct {
        const char* record;
        Names actual, expected;
    } cases[] = {
        {"TokenData",
         NamesOf<JsonData::TokenData>(),
         {"access_token", "token_type", "expires_in", "refresh_token"}},
        {"UserNmaeData",
         NamesOf<JsonData::UserNmaeData>(),
         {"CustomerID", "CustomerName", "Email", "Viewguideprice", "Viewpricerange", "Account",
          "PhoneNumber", "Filterproducts", "Filtercategory", "Filtercolouratla", "Filtertrend",
          "Sex"}},
        {"data",
         NamesOf<JsonData::data>(),
         {"CategoryId", "ParentId", "CategoryName", "CategoryName_English", "Sort", "ImgUrl"}},
        {"MaterialModel",
         NamesOf<JsonData::MaterialModel>(),
         {"id",
          "OneclassId",
          "TwoclassId",
          "ThreeclassId",
          "PatternNumber",
          "SampleName",
          "SampleName_English",
          "SampleNumber",
          "ProductSpecifications",
          "Guideprice",
          "Pricerange",
          "FunctionDescription",
          "FunctionDescription_English",
          "EffectDescription",
          "EffectDescription_English",
          "SamplebookName",
          "SamplebookName_English",
          "SamplebookNumber",
          "Applicationarea",
          "Matter",
          "isCollect",
          "OneclassName",
          "TwoclassName",
          "ThreeclassName",
          "OneclassName_English",
          "TwoclassName_English",
          "ThreeclassName_English",
          "Imglist",
          "AbbreviationimgList",
          "ImgUrl",
          "OriginalImgUrl",
          "MaterialResource",
          "ModelUrl",
          "ApplicationId",
          "CategoryList",
          "CategoryList_English",
          "CategoryListById"}},
        {"MaterialcategoryBookModel",
         NamesOf<JsonData::MaterialcategoryBookModel>(),
         {"CategoryId", "ParentId", "CategoryName", "CategoryName_English", "CategoryNumber",
          "CategoryExplain", "CategoryExplain_English", "CategoryType", "Sort", "IsDisplay",
          "CoverImg", "MatterImg", "Product"}},
        {"ColorData",
         NamesOf<JsonData::ColorData>(),
         {"ColourAtlaId", "ColourAtlaType", "ColourAtlaTypeNmae", "ColourAtlaTypeNmae_English",
          "ColourAtlaTwoType", "ColourAtlaTwoTypeNmae", "ColourAtlaTwoTypeNmae_English",
          "ColourAtlaName", "ColourAtlaName_English", "ColourAtlaNumber", "ColourValue",
          "ColourImg", "isCollect", "Title", "TextHtml"}},
        {"Trends",
         NamesOf<JsonData::Trends>(),
         {"ColourAtlaId", "CompanyInformationId", "Title", "Title_English", "LinkAddress",
          "LinkAddress_English", "TextHtml", "UserName", "CreateTime"}},
        {"Company",
         NamesOf<JsonData::Company>(),
         {"CompanyId", "Companyname", "Viewguideprice", "Viewpricerange"}},
        {"CompanyInformation",
         NamesOf<JsonData::CompanyInformation>(),
         {"CompanyInformationId", "Title", "Title_English", "InformationType", "ContentTtype",
          "LanguageType", "NodeType", "LinkAddress", "LinkAddress_English", "Sort", "VideoModel",
          "TextModel"}},
        {"CompanyInformationTextModel",
         NamesOf<JsonData::CompanyInformationTextModel>(),
         {"TextId", "CompanyInformationId", "LanguageType", "TextName", "TextName_English",
          "TextLinkaddress", "TextLinkaddress_English", "Sort", "ImgLinkaddress"}},
        {"CompanyInformationVideoModel",
         NamesOf<JsonData::CompanyInformationVideoModel>(),
         {"VideoId", "CompanyInformationId", "VideoName", "VideoName_English", "VideoLinkaddress",
          "VideoLinkaddress_English", "ImgLinkaddress", "Sort"}},
        {"ThreeSample",
         NamesOf<JsonData::ThreeSample>(),
         {"WhiteTemplateID", "WhiteTemplateName", "WhiteTemplateName_English", "WhiteTemplateType",
          "WhiteTemplateTypeName", "WhiteTemplateTypeName_English", "WhiteTemplateModelName",
          "WhiteTemplateModelUrl", "WhiteTemplateModelAndroidUrl", "WhiteTemplateModeliosUrl",
          "WhiteTemplateModelImgUrl", "ImgList", "AccessoryList", "AndroidImgList",
          "AndroidAccessoryList", "iOSImgList", "iOSAccessoryList"}},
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
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.record;
}

TEST(RecordTables, UserDataStatusMembersAreStrings) {
    const auto u = JsonModule::Deserialize<JsonData::UserData>(
        R"({"ServiceName":1,"ResponseStatus":200,"ResponseStatusText":"OK","ResponseMessage":2.5})");
    ASSERT_TRUE(u) << u.error;
    EXPECT_EQ(u.value->ResponseStatus, "200");
    EXPECT_EQ(u.value->ResponseMessage, "2.5");
    // ... while the other envelopes carry an integer status.
    EXPECT_FALSE(JsonModule::Deserialize<JsonData::ThreeData>(R"({"ResponseStatus":"200"})"));
}

TEST(RecordTables, EnvelopeListsStartEmptyAndOthersNone) {
    EXPECT_TRUE(JsonData::Stuffs{}.data && JsonData::Stuffs{}.data->empty());
    EXPECT_TRUE(JsonData::ThreeData{}.data && JsonData::ThreeData{}.data->empty());
    EXPECT_TRUE(JsonData::MaterialcategoryBookModelData{}.data);
    EXPECT_TRUE(JsonData::ColorList{}.data);
    EXPECT_TRUE(JsonData::GetTrendsData{}.data);
    EXPECT_TRUE(JsonData::GetCompang{}.data);
    EXPECT_TRUE(JsonData::GetCompanyInformationData{}.data);
    EXPECT_TRUE(JsonData::GetTreeSample{}.data);
    EXPECT_FALSE(JsonData::UserData{}.data);
    EXPECT_FALSE(JsonData::MaterialcategoryBookModel{}.Product);
    const JsonData::MaterialModel m;
    EXPECT_EQ(m.id, 0);
    EXPECT_FALSE(m.isCollect);
    EXPECT_FALSE(m.ImgUrl);
    EXPECT_EQ(static_cast<int>(JsonData::MathType::HuaWen), 0);
    EXPECT_EQ(static_cast<int>(JsonData::MathType::YangPin), 1);
    EXPECT_EQ(static_cast<int>(JsonData::MathType::LingYu), 2);
    EXPECT_EQ(static_cast<int>(JsonData::MathType::Color), 3);
    static_assert(sizeof(JsonData::MathType) == 4);
}

}  // namespace
