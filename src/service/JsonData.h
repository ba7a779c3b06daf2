#pragma once
// The session state shared by every screen: the service base address, the signed-in
// customer with the rights and filters the service gave, the language and catalogue section,
// and the lookup tables that screens fill as answers and pictures arrive. Process-wide,
// created at static initialisation, never persisted; read and written on the main thread
// only (no lock: worker threads hand their results to the main thread first).
//
// The records of the service's answers are nested here as well: JsonData::MaterialModel,
// JsonData::ThreeData, ... (see service/ServiceRecords.h).
//
// Tables that hold records share them (std::shared_ptr): the material in `cacheData` and in
// `contrastTexture` is one object, so a change of its collect flag is seen through both.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/OrderedMap.h"
#include "service/ServiceRecords.h"

struct JsonData {
    using MathType = records::MathType;
    using String = records::String;
    template <class R>
    using List = records::List<R>;

    using TokenData = records::TokenData;
    using UserNmaeData = records::UserNmaeData;
    using data = records::data;
    using MaterialModel = records::MaterialModel;
    using MaterialcategoryBookModel = records::MaterialcategoryBookModel;
    using ColorData = records::ColorData;
    using Trends = records::Trends;
    using Company = records::Company;
    using CompanyInformation = records::CompanyInformation;
    using CompanyInformationTextModel = records::CompanyInformationTextModel;
    using CompanyInformationVideoModel = records::CompanyInformationVideoModel;
    using ThreeSample = records::ThreeSample;
    using Stuffs = records::Stuffs;
    using ThreeData = records::ThreeData;
    using MaterialcategoryBookModelData = records::MaterialcategoryBookModelData;
    using ColorList = records::ColorList;
    using GetTrendsData = records::GetTrendsData;
    using GetCompang = records::GetCompang;
    using GetCompanyInformationData = records::GetCompanyInformationData;
    using GetTreeSample = records::GetTreeSample;
    using UserData = records::UserData;
    using Register = records::Register;
    using VRClientCustomerStoreRequestModel = records::VRClientCustomerStoreRequestModel;
    using ContrastData = records::ContrastData;
    using Config = records::Config;

    // The service base address: scheme, host and port, no trailing slash.
    static std::string IP;
    // Number of entries in the contrast set.
    static std::int32_t stepCount;
    // The contrast set: material picture address → material and its picture.
    static OrderedMap<std::string, ContrastData> contrastTexture;
    // Materials by list-picture address (IP + ImgUrl); a sample-book cover address maps to
    // no material (a null pointer).
    static OrderedMap<std::string, std::shared_ptr<MaterialModel>> cacheData;
    // 3D templates by preview-picture address (IP + WhiteTemplateModelImgUrl).
    static OrderedMap<std::string, std::shared_ptr<ThreeSample>> cacheProofingData;
    // The last material list the category menu received (none at first).
    static std::shared_ptr<ThreeData> jsonDataProoging;
    // The nodes of the last company information answer.
    static std::vector<CompanyInformation> informations;
    // Company text and video items by picture address (IP + ImgLinkaddress).
    static OrderedMap<std::string, std::shared_ptr<CompanyInformationTextModel>> inforCompanysDir;
    static OrderedMap<std::string, std::shared_ptr<CompanyInformationVideoModel>>
        inforCompanyVideosDir;
    // Item lists by node id (the node's TextModel / VideoModel, none when it had none).
    static OrderedMap<std::int32_t, List<CompanyInformationTextModel>> inforCompanys;
    static OrderedMap<std::int32_t, List<CompanyInformationVideoModel>> inforCompanyVideos;
    // Company information node id → NodeType.
    static OrderedMap<std::int32_t, std::int32_t> inforCompanyIDs;

    // The signed-in customer (written by ApplyLogin).
    static std::int32_t cid;
    static String Filterproducts;
    static String Filtercategory;
    static String Filtercolouratla;
    static String Filtertrend;
    static bool Viewguideprice;
    static bool Viewpricerange;

    // Price bounds of the last advanced search.
    static std::int32_t minprice;
    static std::int32_t maxprice;

    // The interface language is Chinese (false: English).
    static bool isChinese;

    static std::int32_t sex;
    static String e_mail;
    static String phoneNumber;
    static String userName;  // the login name the user signed in with
    static String password;  // the password the user signed in with (memory only)

    // Category id (decimal text) → Chinese / English name.
    static OrderedMap<std::string, std::string> chineseDic;
    static OrderedMap<std::string, std::string> englishDic;
    // English category name → Chinese name, and Chinese → English.
    static OrderedMap<std::string, std::string> chineseDropdownItem;
    static OrderedMap<std::string, std::string> englishDropdownItem;
    // Company information node id (decimal text) → Chinese / English title.
    static OrderedMap<std::string, std::string> chineseDicCompany;
    static OrderedMap<std::string, std::string> englishDicCompany;
    // Category tile key → picture address, and picture address → tile key.
    static OrderedMap<std::string, std::string> ImgUrls;
    // Chinese display name → English display name, and English → Chinese.
    static OrderedMap<std::string, std::string> ImageNames;
    // Colour card Chinese name → in the customer's collection.
    static OrderedMap<std::string, bool> ColorIsCollects;

    // The catalogue section the user is in.
    static MathType mathType;
    // The next entry into the pattern / sample section clears the contrast set.
    static bool isHuaWen;
    static bool isYangPing;

    // The development base address that IP holds until the service client installs its
    // default (a build setting).
    static const char* const kDevelopmentIP;

    // Copies a signed-in customer into the session in one step: cid (CustomerID parsed as
    // decimal digits), the four filters, both rights, sex, e_mail, phoneNumber, and the
    // login name and password the user typed. When CustomerID is none or not a decimal
    // integer that fits 32 bits, nothing is written and false comes back.
    static bool ApplyLogin(const UserNmaeData& customer, const String& typedUserName,
                           const String& typedPassword);

    // The rule that keeps the contrast set to one kind of material, applied when the user
    // enters `section`: entering the pattern section while isHuaWen is set empties the
    // contrast set, sets stepCount to 0, clears isHuaWen and sets isYangPing; entering the
    // sample section does the same with the roles swapped. Other sections change nothing.
    // Returns whether the contrast set was emptied. Does not change mathType.
    static bool EnterSection(MathType section);
    // Collections: the next entry into either section empties the contrast set.
    static void ArmContrastReset();

    // Test hook: puts every member back to its initial value.
    static void ResetForTests();
};
