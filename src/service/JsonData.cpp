/*
 * Defines the session's static state and the operations that change several members together.
 * ApplyLogin checks the customer id before it writes anything, so a refused login leaves the
 * previous session as it was. EnterSection and ArmContrastReset share the flags isHuaWen and
 * isYangPing, which decide whether the next section entry empties the contrast set.
 */
#include "service/JsonData.h"

#include <charconv>

#ifndef VINTORELK_DEVELOPMENT_SERVICE
#define VINTORELK_DEVELOPMENT_SERVICE "http://127.0.0.1:47810"
#endif

const char* const JsonData::kDevelopmentIP = VINTORELK_DEVELOPMENT_SERVICE;

// kDevelopmentIP is a constant-initialised pointer, so it is already set when this string is built
// at start-up.
std::string JsonData::IP = JsonData::kDevelopmentIP;
// Goes back to 0 wherever this class clears contrastTexture, since both describe the same set.
std::int32_t JsonData::stepCount = 0;
OrderedMap<std::string, JsonData::ContrastData> JsonData::contrastTexture;
OrderedMap<std::string, std::shared_ptr<JsonData::MaterialModel>> JsonData::cacheData;
OrderedMap<std::string, std::shared_ptr<JsonData::ThreeSample>> JsonData::cacheProofingData;
std::shared_ptr<JsonData::ThreeData> JsonData::jsonDataProoging;
std::vector<JsonData::CompanyInformation> JsonData::informations;
OrderedMap<std::string, std::shared_ptr<JsonData::CompanyInformationTextModel>>
    JsonData::inforCompanysDir;
OrderedMap<std::string, std::shared_ptr<JsonData::CompanyInformationVideoModel>>
    JsonData::inforCompanyVideosDir;
OrderedMap<std::int32_t, JsonData::List<JsonData::CompanyInformationTextModel>>
    JsonData::inforCompanys;
OrderedMap<std::int32_t, JsonData::List<JsonData::CompanyInformationVideoModel>>
    JsonData::inforCompanyVideos;
OrderedMap<std::int32_t, std::int32_t> JsonData::inforCompanyIDs;
std::int32_t JsonData::cid = 0;
JsonData::String JsonData::Filterproducts;
JsonData::String JsonData::Filtercategory;
JsonData::String JsonData::Filtercolouratla;
JsonData::String JsonData::Filtertrend;
bool JsonData::Viewguideprice = false;
bool JsonData::Viewpricerange = false;
std::int32_t JsonData::minprice = 0;
std::int32_t JsonData::maxprice = 0;
bool JsonData::isChinese = true;
std::int32_t JsonData::sex = 0;
JsonData::String JsonData::e_mail;
JsonData::String JsonData::phoneNumber;
JsonData::String JsonData::userName;
JsonData::String JsonData::password;
OrderedMap<std::string, std::string> JsonData::chineseDic;
OrderedMap<std::string, std::string> JsonData::englishDic;
OrderedMap<std::string, std::string> JsonData::chineseDropdownItem;
OrderedMap<std::string, std::string> JsonData::englishDropdownItem;
OrderedMap<std::string, std::string> JsonData::chineseDicCompany;
OrderedMap<std::string, std::string> JsonData::englishDicCompany;
OrderedMap<std::string, std::string> JsonData::ImgUrls;
OrderedMap<std::string, std::string> JsonData::ImageNames;
OrderedMap<std::string, bool> JsonData::ColorIsCollects;
JsonData::MathType JsonData::mathType = JsonData::MathType::HuaWen;
// Both flags start true, so the first entry into either section empties the contrast set.
bool JsonData::isHuaWen = true;
bool JsonData::isYangPing = true;

namespace {

// A customer id: decimal digits only (no sign, no blanks), within 32 bits.
std::optional<std::int32_t> ParseCustomerId(const JsonData::String& text) {
    if (!text || text->empty()) return std::nullopt;
    // from_chars would accept a leading minus, so "-5" has to be refused here; "12 " and "1.0"
    // fail the same test.
    for (const char c : *text)
        if (c < '0' || c > '9') return std::nullopt;
    const char* first = text->data();
    const char* last = first + text->size();
    std::int32_t value = 0;
    const auto [end, status] = std::from_chars(first, last, value);
    // Catches values past 32 bits: "2147483647" is accepted, "2147483648" gives an out-of-range
    // status and no id. Leading zeros pass, so "007" is 7.
    if (status != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

// Only the members assigned below change; the language, the price bounds, the lookup tables and
// the contrast set keep their values.
bool JsonData::ApplyLogin(const UserNmaeData& customer, const String& typedUserName,
                          const String& typedPassword) {
    const auto id = ParseCustomerId(customer.CustomerID);
    if (!id) return false;
    // Copies first (the only step that can fail), then moves that cannot.
    String products = customer.Filterproducts, category = customer.Filtercategory,
           colouratla = customer.Filtercolouratla, trend = customer.Filtertrend,
           mail = customer.Email, phone = customer.PhoneNumber, name = typedUserName,
           secret = typedPassword;
    cid = *id;
    Filterproducts = std::move(products);
    Filtercategory = std::move(category);
    Filtercolouratla = std::move(colouratla);
    Filtertrend = std::move(trend);
    Viewguideprice = customer.Viewguideprice;
    Viewpricerange = customer.Viewpricerange;
    sex = customer.Sex;
    e_mail = std::move(mail);
    phoneNumber = std::move(phone);
    userName = std::move(name);
    password = std::move(secret);
    return true;
}

// Works on a pair of flags that swap at each change of section. With both true, entering HuaWen
// empties the set and leaves isHuaWen false and isYangPing true; entering HuaWen again returns
// false and keeps the set; entering YangPin then empties it and swaps the flags.
bool JsonData::EnterSection(MathType section) {
    bool* armed = nullptr;
    bool* other = nullptr;
    if (section == MathType::HuaWen) {
        armed = &isHuaWen;
        other = &isYangPing;
    } else if (section == MathType::YangPin) {
        armed = &isYangPing;
        other = &isHuaWen;
    }
    // A section other than the two leaves armed null. A false flag means this section was the last
    // of the two entered, so its contrast set is kept.
    if (!armed || !*armed) return false;
    contrastTexture.clear();
    stepCount = 0;
    *armed = false;
    *other = true;
    return true;
}

// Sets both flags because either section may be entered next; contrastTexture itself stays filled
// until EnterSection runs.
void JsonData::ArmContrastReset() {
    isHuaWen = true;
    isYangPing = true;
}

// A new static member needs a line here as well, or its value carries over from one test to the
// next.
void JsonData::ResetForTests() {
    IP = kDevelopmentIP;
    stepCount = 0;
    contrastTexture.clear();
    cacheData.clear();
    cacheProofingData.clear();
    jsonDataProoging.reset();
    informations.clear();
    inforCompanysDir.clear();
    inforCompanyVideosDir.clear();
    inforCompanys.clear();
    inforCompanyVideos.clear();
    inforCompanyIDs.clear();
    cid = 0;
    Filterproducts.reset();
    Filtercategory.reset();
    Filtercolouratla.reset();
    Filtertrend.reset();
    Viewguideprice = false;
    Viewpricerange = false;
    minprice = 0;
    maxprice = 0;
    isChinese = true;
    sex = 0;
    e_mail.reset();
    phoneNumber.reset();
    userName.reset();
    password.reset();
    chineseDic.clear();
    englishDic.clear();
    chineseDropdownItem.clear();
    englishDropdownItem.clear();
    chineseDicCompany.clear();
    englishDicCompany.clear();
    ImgUrls.clear();
    ImageNames.clear();
    ColorIsCollects.clear();
    mathType = MathType::HuaWen;
    isHuaWen = true;
    isYangPing = true;
}
