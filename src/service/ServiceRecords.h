#pragma once
// The records of the catalog service's answers, with the service's exact member names, and
// the few records the client builds itself. Each record is a plain aggregate constructed
// empty: strings and nested records start as none, numbers as 0, flags as false, and the
// lists marked below start as an empty list (the others as none).
//
// Every record lists its members once in `Fields`; that one table drives both reading and
// writing JSON (service/JsonModule.h), so a JSON member name is always the member's own name.
// The session (service/JsonData.h) names these types `JsonData::MaterialModel` and so on.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {
class Picture;
}

namespace records {

// A string member: none until the answer gives one (JSON null gives none again).
using String = std::optional<std::string>;
// A list member: none, or a list (possibly empty).
template <class R>
using List = std::optional<std::vector<R>>;
// A nested record member: none, or a record.
template <class R>
using Nested = std::optional<R>;

// The catalogue section the user is in.
enum class MathType : std::int32_t { HuaWen = 0, YangPin = 1, LingYu = 2, Color = 3 };

// Lists a member in a record's field table under its own name.
#define RECORD_MEMBER(member) v(#member, &Self::member)

struct TokenData {
    String access_token;
    String token_type;
    std::int32_t expires_in = 0;
    String refresh_token;

    template <class V>
    static void Fields(V& v) {
        using Self = TokenData;
        RECORD_MEMBER(access_token);
        RECORD_MEMBER(token_type);
        RECORD_MEMBER(expires_in);
        RECORD_MEMBER(refresh_token);
    }
};

struct UserNmaeData {
    String CustomerID;
    String CustomerName;
    String Email;
    bool Viewguideprice = false;
    bool Viewpricerange = false;
    String Account;
    String PhoneNumber;
    String Filterproducts;
    String Filtercategory;
    String Filtercolouratla;
    String Filtertrend;
    std::int32_t Sex = 0;

    template <class V>
    static void Fields(V& v) {
        using Self = UserNmaeData;
        RECORD_MEMBER(CustomerID);
        RECORD_MEMBER(CustomerName);
        RECORD_MEMBER(Email);
        RECORD_MEMBER(Viewguideprice);
        RECORD_MEMBER(Viewpricerange);
        RECORD_MEMBER(Account);
        RECORD_MEMBER(PhoneNumber);
        RECORD_MEMBER(Filterproducts);
        RECORD_MEMBER(Filtercategory);
        RECORD_MEMBER(Filtercolouratla);
        RECORD_MEMBER(Filtertrend);
        RECORD_MEMBER(Sex);
    }
};

// One catalogue category (a node of the category tree).
struct data {
    std::int32_t CategoryId = 0;
    String ParentId;
    String CategoryName;
    String CategoryName_English;
    std::int32_t Sort = 0;
    String ImgUrl;

    template <class V>
    static void Fields(V& v) {
        using Self = data;
        RECORD_MEMBER(CategoryId);
        RECORD_MEMBER(ParentId);
        RECORD_MEMBER(CategoryName);
        RECORD_MEMBER(CategoryName_English);
        RECORD_MEMBER(Sort);
        RECORD_MEMBER(ImgUrl);
    }
};

// One material: a digital sample or a digital pattern.
struct MaterialModel {
    std::int32_t id = 0;
    std::int32_t OneclassId = 0;
    std::int32_t TwoclassId = 0;
    std::int32_t ThreeclassId = 0;
    String PatternNumber;
    String SampleName;
    String SampleName_English;
    String SampleNumber;
    String ProductSpecifications;
    String Guideprice;
    String Pricerange;
    String FunctionDescription;
    String FunctionDescription_English;
    String EffectDescription;
    String EffectDescription_English;
    String SamplebookName;
    String SamplebookName_English;
    String SamplebookNumber;
    String Applicationarea;
    String Matter;
    bool isCollect = false;
    String OneclassName;
    String TwoclassName;
    String ThreeclassName;
    String OneclassName_English;
    String TwoclassName_English;
    String ThreeclassName_English;
    String Imglist;
    String AbbreviationimgList;
    String ImgUrl;
    String OriginalImgUrl;
    String MaterialResource;
    String ModelUrl;
    std::int32_t ApplicationId = 0;
    String CategoryList;
    String CategoryList_English;
    String CategoryListById;

    template <class V>
    static void Fields(V& v) {
        using Self = MaterialModel;
        RECORD_MEMBER(id);
        RECORD_MEMBER(OneclassId);
        RECORD_MEMBER(TwoclassId);
        RECORD_MEMBER(ThreeclassId);
        RECORD_MEMBER(PatternNumber);
        RECORD_MEMBER(SampleName);
        RECORD_MEMBER(SampleName_English);
        RECORD_MEMBER(SampleNumber);
        RECORD_MEMBER(ProductSpecifications);
        RECORD_MEMBER(Guideprice);
        RECORD_MEMBER(Pricerange);
        RECORD_MEMBER(FunctionDescription);
        RECORD_MEMBER(FunctionDescription_English);
        RECORD_MEMBER(EffectDescription);
        RECORD_MEMBER(EffectDescription_English);
        RECORD_MEMBER(SamplebookName);
        RECORD_MEMBER(SamplebookName_English);
        RECORD_MEMBER(SamplebookNumber);
        RECORD_MEMBER(Applicationarea);
        RECORD_MEMBER(Matter);
        RECORD_MEMBER(isCollect);
        RECORD_MEMBER(OneclassName);
        RECORD_MEMBER(TwoclassName);
        RECORD_MEMBER(ThreeclassName);
        RECORD_MEMBER(OneclassName_English);
        RECORD_MEMBER(TwoclassName_English);
        RECORD_MEMBER(ThreeclassName_English);
        RECORD_MEMBER(Imglist);
        RECORD_MEMBER(AbbreviationimgList);
        RECORD_MEMBER(ImgUrl);
        RECORD_MEMBER(OriginalImgUrl);
        RECORD_MEMBER(MaterialResource);
        RECORD_MEMBER(ModelUrl);
        RECORD_MEMBER(ApplicationId);
        RECORD_MEMBER(CategoryList);
        RECORD_MEMBER(CategoryList_English);
        RECORD_MEMBER(CategoryListById);
    }
};

// A sample book, shown in the application-field browser.
struct MaterialcategoryBookModel {
    std::int32_t CategoryId = 0;
    String ParentId;
    String CategoryName;
    String CategoryName_English;
    String CategoryNumber;
    String CategoryExplain;
    String CategoryExplain_English;
    std::int32_t CategoryType = 0;
    std::int32_t Sort = 0;
    std::int32_t IsDisplay = 0;
    String CoverImg;
    String MatterImg;
    List<MaterialModel> Product;  // none until the answer gives it

    template <class V>
    static void Fields(V& v) {
        using Self = MaterialcategoryBookModel;
        RECORD_MEMBER(CategoryId);
        RECORD_MEMBER(ParentId);
        RECORD_MEMBER(CategoryName);
        RECORD_MEMBER(CategoryName_English);
        RECORD_MEMBER(CategoryNumber);
        RECORD_MEMBER(CategoryExplain);
        RECORD_MEMBER(CategoryExplain_English);
        RECORD_MEMBER(CategoryType);
        RECORD_MEMBER(Sort);
        RECORD_MEMBER(IsDisplay);
        RECORD_MEMBER(CoverImg);
        RECORD_MEMBER(MatterImg);
        RECORD_MEMBER(Product);
    }
};

// One colour card.
struct ColorData {
    String ColourAtlaId;
    std::int32_t ColourAtlaType = 0;
    String ColourAtlaTypeNmae;
    String ColourAtlaTypeNmae_English;
    std::int32_t ColourAtlaTwoType = 0;
    String ColourAtlaTwoTypeNmae;
    String ColourAtlaTwoTypeNmae_English;
    String ColourAtlaName;
    String ColourAtlaName_English;
    String ColourAtlaNumber;
    String ColourValue;
    String ColourImg;
    bool isCollect = false;
    String Title;
    String TextHtml;

    template <class V>
    static void Fields(V& v) {
        using Self = ColorData;
        RECORD_MEMBER(ColourAtlaId);
        RECORD_MEMBER(ColourAtlaType);
        RECORD_MEMBER(ColourAtlaTypeNmae);
        RECORD_MEMBER(ColourAtlaTypeNmae_English);
        RECORD_MEMBER(ColourAtlaTwoType);
        RECORD_MEMBER(ColourAtlaTwoTypeNmae);
        RECORD_MEMBER(ColourAtlaTwoTypeNmae_English);
        RECORD_MEMBER(ColourAtlaName);
        RECORD_MEMBER(ColourAtlaName_English);
        RECORD_MEMBER(ColourAtlaNumber);
        RECORD_MEMBER(ColourValue);
        RECORD_MEMBER(ColourImg);
        RECORD_MEMBER(isCollect);
        RECORD_MEMBER(Title);
        RECORD_MEMBER(TextHtml);
    }
};

struct Trends {
    std::int32_t ColourAtlaId = 0;
    std::int32_t CompanyInformationId = 0;
    String Title;
    String Title_English;
    String LinkAddress;
    String LinkAddress_English;
    String TextHtml;
    String UserName;
    String CreateTime;

    template <class V>
    static void Fields(V& v) {
        using Self = Trends;
        RECORD_MEMBER(ColourAtlaId);
        RECORD_MEMBER(CompanyInformationId);
        RECORD_MEMBER(Title);
        RECORD_MEMBER(Title_English);
        RECORD_MEMBER(LinkAddress);
        RECORD_MEMBER(LinkAddress_English);
        RECORD_MEMBER(TextHtml);
        RECORD_MEMBER(UserName);
        RECORD_MEMBER(CreateTime);
    }
};

// A company offered at registration.
struct Company {
    std::int32_t CompanyId = 0;
    String Companyname;
    bool Viewguideprice = false;
    bool Viewpricerange = false;

    template <class V>
    static void Fields(V& v) {
        using Self = Company;
        RECORD_MEMBER(CompanyId);
        RECORD_MEMBER(Companyname);
        RECORD_MEMBER(Viewguideprice);
        RECORD_MEMBER(Viewpricerange);
    }
};

struct CompanyInformationTextModel {
    std::int32_t TextId = 0;
    std::int32_t CompanyInformationId = 0;
    std::int32_t LanguageType = 0;
    String TextName;
    String TextName_English;
    String TextLinkaddress;
    String TextLinkaddress_English;
    std::int32_t Sort = 0;
    String ImgLinkaddress;

    template <class V>
    static void Fields(V& v) {
        using Self = CompanyInformationTextModel;
        RECORD_MEMBER(TextId);
        RECORD_MEMBER(CompanyInformationId);
        RECORD_MEMBER(LanguageType);
        RECORD_MEMBER(TextName);
        RECORD_MEMBER(TextName_English);
        RECORD_MEMBER(TextLinkaddress);
        RECORD_MEMBER(TextLinkaddress_English);
        RECORD_MEMBER(Sort);
        RECORD_MEMBER(ImgLinkaddress);
    }
};

struct CompanyInformationVideoModel {
    std::int32_t VideoId = 0;
    std::int32_t CompanyInformationId = 0;
    String VideoName;
    String VideoName_English;
    String VideoLinkaddress;
    String VideoLinkaddress_English;
    String ImgLinkaddress;
    std::int32_t Sort = 0;

    template <class V>
    static void Fields(V& v) {
        using Self = CompanyInformationVideoModel;
        RECORD_MEMBER(VideoId);
        RECORD_MEMBER(CompanyInformationId);
        RECORD_MEMBER(VideoName);
        RECORD_MEMBER(VideoName_English);
        RECORD_MEMBER(VideoLinkaddress);
        RECORD_MEMBER(VideoLinkaddress_English);
        RECORD_MEMBER(ImgLinkaddress);
        RECORD_MEMBER(Sort);
    }
};

// One node of the company information tree.
struct CompanyInformation {
    std::int32_t CompanyInformationId = 0;
    String Title;
    String Title_English;
    std::int32_t InformationType = 0;
    std::int32_t ContentTtype = 0;
    std::int32_t LanguageType = 0;
    std::int32_t NodeType = 0;  // 1: text/web items in TextModel; 2: videos in VideoModel
    String LinkAddress;
    String LinkAddress_English;
    std::int32_t Sort = 0;
    List<CompanyInformationVideoModel> VideoModel;  // none until the answer gives it
    List<CompanyInformationTextModel> TextModel;    // none until the answer gives it

    template <class V>
    static void Fields(V& v) {
        using Self = CompanyInformation;
        RECORD_MEMBER(CompanyInformationId);
        RECORD_MEMBER(Title);
        RECORD_MEMBER(Title_English);
        RECORD_MEMBER(InformationType);
        RECORD_MEMBER(ContentTtype);
        RECORD_MEMBER(LanguageType);
        RECORD_MEMBER(NodeType);
        RECORD_MEMBER(LinkAddress);
        RECORD_MEMBER(LinkAddress_English);
        RECORD_MEMBER(Sort);
        RECORD_MEMBER(VideoModel);
        RECORD_MEMBER(TextModel);
    }
};

// A 3D proofing template (a blank model).
struct ThreeSample {
    std::int32_t WhiteTemplateID = 0;
    String WhiteTemplateName;
    String WhiteTemplateName_English;
    std::int32_t WhiteTemplateType = 0;
    String WhiteTemplateTypeName;
    String WhiteTemplateTypeName_English;
    String WhiteTemplateModelName;
    String WhiteTemplateModelUrl;
    String WhiteTemplateModelAndroidUrl;
    String WhiteTemplateModeliosUrl;
    String WhiteTemplateModelImgUrl;
    String ImgList;
    String AccessoryList;
    String AndroidImgList;
    String AndroidAccessoryList;
    String iOSImgList;
    String iOSAccessoryList;

    template <class V>
    static void Fields(V& v) {
        using Self = ThreeSample;
        RECORD_MEMBER(WhiteTemplateID);
        RECORD_MEMBER(WhiteTemplateName);
        RECORD_MEMBER(WhiteTemplateName_English);
        RECORD_MEMBER(WhiteTemplateType);
        RECORD_MEMBER(WhiteTemplateTypeName);
        RECORD_MEMBER(WhiteTemplateTypeName_English);
        RECORD_MEMBER(WhiteTemplateModelName);
        RECORD_MEMBER(WhiteTemplateModelUrl);
        RECORD_MEMBER(WhiteTemplateModelAndroidUrl);
        RECORD_MEMBER(WhiteTemplateModeliosUrl);
        RECORD_MEMBER(WhiteTemplateModelImgUrl);
        RECORD_MEMBER(ImgList);
        RECORD_MEMBER(AccessoryList);
        RECORD_MEMBER(AndroidImgList);
        RECORD_MEMBER(AndroidAccessoryList);
        RECORD_MEMBER(iOSImgList);
        RECORD_MEMBER(iOSAccessoryList);
    }
};

// ---- Answer envelopes: the payload `data` first, then the status members where present.

// Lists the four status members shared by most answers.
#define RECORD_STATUS_MEMBERS()        \
    RECORD_MEMBER(ServiceName);        \
    RECORD_MEMBER(ResponseStatus);     \
    RECORD_MEMBER(ResponseStatusText); \
    RECORD_MEMBER(ResponseMessage)

// The status members with an integer status code.
struct ResponseStatusMembers {
    String ServiceName;
    std::int32_t ResponseStatus = 0;
    String ResponseStatusText;
    String ResponseMessage;
};

// An answer whose payload is a list (created empty), with the status members.
template <class R>
struct ListAnswer : ResponseStatusMembers {
    List<R> data = std::vector<R>{};

    template <class V>
    static void Fields(V& v) {
        using Self = ListAnswer;
        RECORD_MEMBER(data);
        RECORD_STATUS_MEMBERS();
    }
};

// An answer whose payload is a list (created empty), without status members.
template <class R>
struct BareListAnswer {
    List<R> data = std::vector<R>{};

    template <class V>
    static void Fields(V& v) {
        using Self = BareListAnswer;
        RECORD_MEMBER(data);
    }
};

struct Stuffs : ListAnswer<::records::data> {};
struct ThreeData : ListAnswer<MaterialModel> {};
struct MaterialcategoryBookModelData : ListAnswer<MaterialcategoryBookModel> {};
struct ColorList : BareListAnswer<ColorData> {};
struct GetTrendsData : ListAnswer<Trends> {};
struct GetCompang : ListAnswer<Company> {};
struct GetCompanyInformationData : BareListAnswer<CompanyInformation> {};
struct GetTreeSample : ListAnswer<ThreeSample> {};

// The login answer: the customer, or none for a refused login. All four status members are
// strings here (a number arrives as its decimal text).
struct UserData {
    Nested<UserNmaeData> data;
    String ServiceName;
    String ResponseStatus;
    String ResponseStatusText;
    String ResponseMessage;

    template <class V>
    static void Fields(V& v) {
        using Self = UserData;
        RECORD_MEMBER(data);
        RECORD_STATUS_MEMBERS();
    }
};

// The registration answer: only the status members.
struct Register : ResponseStatusMembers {
    template <class V>
    static void Fields(V& v) {
        using Self = Register;
        RECORD_STATUS_MEMBERS();
    }
};

// ---- Records built by the client.

// A registration request; its members become the form fields of the registration.
struct VRClientCustomerStoreRequestModel {
    std::int32_t CustomerID = 0;
    String LoginName;
    String Password;
    String CustomerName;
    std::int32_t Sex = 0;
    std::int32_t CompanyId = 0;
    String Email;
    String PhoneNumber;

    template <class V>
    static void Fields(V& v) {
        using Self = VRClientCustomerStoreRequestModel;
        RECORD_MEMBER(CustomerID);
        RECORD_MEMBER(LoginName);
        RECORD_MEMBER(Password);
        RECORD_MEMBER(CustomerName);
        RECORD_MEMBER(Sex);
        RECORD_MEMBER(CompanyId);
        RECORD_MEMBER(Email);
        RECORD_MEMBER(PhoneNumber);
    }
};

// One entry of the contrast set: the material (shared with the session's material tables, so
// a change of its collect flag is seen everywhere) and its downloaded picture.
struct ContrastData {
    std::shared_ptr<MaterialModel> mt;
    std::shared_ptr<host::Picture> tx;
};

// A service base address.
struct Config {
    String IP;

    template <class V>
    static void Fields(V& v) {
        using Self = Config;
        RECORD_MEMBER(IP);
    }
};

#undef RECORD_STATUS_MEMBERS
#undef RECORD_MEMBER

}  // namespace records
