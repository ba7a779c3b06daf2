/*
 * Defines string vectors that tests compare with the keys of the service's JSON answers, plus one
 * helper that builds the key list of a whole answer from them. The vectors are inline constants,
 * so every source file that includes the header shares the same objects, and an edit here changes
 * what each test built on that list expects. A record list holds the record's own names only. The
 * status names stay apart in kStatus and are joined on when a test calls WithStatus, which works
 * on its own copy and leaves the shared lists as they were.
 */
#pragma once
// The member names the catalog service sends, one list per record, in the service's order.
// Tests of the client and of catalog-demo check against these lists instead of restating them.
//
//   #include "support/ServiceMembers.h"        // (include path of target vintorelk_test_support)
//   for (const auto& name : test_support::members::kMaterial) ...
#include <string>
#include <vector>

namespace test_support::members {

using Names = std::vector<std::string>;

// The status members of most answers.
inline const Names kStatus = {"ServiceName", "ResponseStatus", "ResponseStatusText",
                              "ResponseMessage"};

// `data` followed by the status members: the envelope of most answers.
inline Names WithStatus(Names payload) {
    // Appends in place to the by-value parameter, so neither the caller's list nor kStatus
    // changes, and passing kStatus itself would still be well defined because the parameter is a
    // separate copy. The status names go last: {"data"} becomes data, ServiceName, ResponseStatus,
    // ResponseStatusText, ResponseMessage. Names already present are not filtered out, and an
    // empty payload gives just the four status names.
    payload.insert(payload.end(), kStatus.begin(), kStatus.end());
    return payload;
}

// These names are lower case with underscores, unlike the record lists below. None of the kStatus
// names is included, so a test that expects them beside the token has to pass this list through
// WithStatus.
inline const Names kToken = {"access_token", "token_type", "expires_in", "refresh_token"};

// The customer of a login answer.
inline const Names kCustomer = {"CustomerID",       "CustomerName",   "Email",
                                "Viewguideprice",   "Viewpricerange", "Account",
                                "PhoneNumber",      "Filterproducts", "Filtercategory",
                                "Filtercolouratla", "Filtertrend",    "Sex"};

// A category of the category tree.
inline const Names kCategory = {"CategoryId",           "ParentId", "CategoryName",
                                "CategoryName_English", "Sort",     "ImgUrl"};

// A material with its class ids, texts, prices and pictures. Most translated names directly follow
// their plain form, but the class names come as three plain ones and then three English ones, far
// from their ids at the top. Case differs from name to name and counts in a string comparison:
// "id" and "isCollect" start in lower case, and "Imglist" here is a different key from "ImgList"
// in kTemplate.
inline const Names kMaterial = {"id",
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
                                "CategoryListById"};

// A sample book with its materials.
inline const Names kBook = {"CategoryId",
                            "ParentId",
                            "CategoryName",
                            "CategoryName_English",
                            "CategoryNumber",
                            "CategoryExplain",
                            "CategoryExplain_English",
                            "CategoryType",
                            "Sort",
                            "IsDisplay",
                            "CoverImg",
                            "MatterImg",
                            "Product"};

// A colour card. Four of the names contain "Nmae" while ColourAtlaName does not; they are keys to
// be matched character by character, so changing the spelling here would make a comparison with
// the service's answer fail.
inline const Names kColourCard = {"ColourAtlaId",
                                  "ColourAtlaType",
                                  "ColourAtlaTypeNmae",
                                  "ColourAtlaTypeNmae_English",
                                  "ColourAtlaTwoType",
                                  "ColourAtlaTwoTypeNmae",
                                  "ColourAtlaTwoTypeNmae_English",
                                  "ColourAtlaName",
                                  "ColourAtlaName_English",
                                  "ColourAtlaNumber",
                                  "ColourValue",
                                  "ColourImg",
                                  "isCollect",
                                  "Title",
                                  "TextHtml"};

// A trend entry. It shares ColourAtlaId, Title and TextHtml with kColourCard, so those keys do not
// tell the two records apart; CompanyInformationId, Title_English and the link names occur only on
// this side.
inline const Names kTrend = {"ColourAtlaId", "CompanyInformationId", "Title",    "Title_English",
                             "LinkAddress",  "LinkAddress_English",  "TextHtml", "UserName",
                             "CreateTime"};

// A company. Both price switches also appear in kCustomer under the same spelling, but the name
// key differs in more than its prefix: "Companyname" here has a small n, "CustomerName" a capital
// one.
inline const Names kCompany = {"CompanyId", "Companyname", "Viewguideprice", "Viewpricerange"};

// A node of the company information tree, with its videos and texts.
inline const Names kInformation = {
    "CompanyInformationId", "Title",        "Title_English", "InformationType",
    "ContentTtype",         "LanguageType", "NodeType",      "LinkAddress",
    "LinkAddress_English",  "Sort",         "VideoModel",    "TextModel"};
// One video of an information node, which it names through CompanyInformationId, the first key of
// kInformation. The link keys end in "Linkaddress" with a small a, whereas the node itself uses
// "LinkAddress".
inline const Names kInformationVideo = {
    "VideoId",          "CompanyInformationId",     "VideoName",      "VideoName_English",
    "VideoLinkaddress", "VideoLinkaddress_English", "ImgLinkaddress", "Sort"};
// One text of an information node, linked by CompanyInformationId as a video is. It is not the
// video list with another prefix: it adds LanguageType, and ImgLinkaddress comes after Sort
// instead of before it.
inline const Names kInformationText = {"TextId",
                                       "CompanyInformationId",
                                       "LanguageType",
                                       "TextName",
                                       "TextName_English",
                                       "TextLinkaddress",
                                       "TextLinkaddress_English",
                                       "Sort",
                                       "ImgLinkaddress"};

// A 3D template.
inline const Names kTemplate = {"WhiteTemplateID",
                                "WhiteTemplateName",
                                "WhiteTemplateName_English",
                                "WhiteTemplateType",
                                "WhiteTemplateTypeName",
                                "WhiteTemplateTypeName_English",
                                "WhiteTemplateModelName",
                                "WhiteTemplateModelUrl",
                                "WhiteTemplateModelAndroidUrl",
                                "WhiteTemplateModeliosUrl",
                                "WhiteTemplateModelImgUrl",
                                "ImgList",
                                "AccessoryList",
                                "AndroidImgList",
                                "AndroidAccessoryList",
                                "iOSImgList",
                                "iOSAccessoryList"};

}  // namespace test_support::members
