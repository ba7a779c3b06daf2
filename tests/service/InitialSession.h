/*
 * Checks the static JsonData members against their starting values with non-fatal gtest
 * expectations, so one run can report several wrong members at once. Both the fresh-start test and
 * the fixture-based reset test call the same function, which holds the two ways of reaching the
 * initial state to one list.
 */
#pragma once
// Every member of the session state at its initial value, as static initialisation leaves it
// and as ResetForTests restores it.
#include <gtest/gtest.h>

#include "service/JsonData.h"

namespace session_test {

inline void ExpectInitialSession() {
    EXPECT_EQ(JsonData::IP, JsonData::kDevelopmentIP);
    EXPECT_FALSE(JsonData::IP.empty());
    EXPECT_NE(JsonData::IP.back(), '/');
    EXPECT_EQ(JsonData::stepCount, 0);
    EXPECT_TRUE(JsonData::contrastTexture.empty());
    EXPECT_TRUE(JsonData::cacheData.empty());
    EXPECT_TRUE(JsonData::cacheProofingData.empty());
    EXPECT_FALSE(JsonData::jsonDataProoging);
    EXPECT_TRUE(JsonData::informations.empty());
    EXPECT_TRUE(JsonData::inforCompanysDir.empty());
    EXPECT_TRUE(JsonData::inforCompanyVideosDir.empty());
    EXPECT_TRUE(JsonData::inforCompanys.empty());
    EXPECT_TRUE(JsonData::inforCompanyVideos.empty());
    EXPECT_TRUE(JsonData::inforCompanyIDs.empty());
    EXPECT_EQ(JsonData::cid, 0);
    // For a text member such as this one, false means the optional holds nothing; an empty string
    // would count as set and fail here.
    EXPECT_FALSE(JsonData::Filterproducts);
    EXPECT_FALSE(JsonData::Filtercategory);
    EXPECT_FALSE(JsonData::Filtercolouratla);
    EXPECT_FALSE(JsonData::Filtertrend);
    EXPECT_FALSE(JsonData::Viewguideprice);
    EXPECT_FALSE(JsonData::Viewpricerange);
    EXPECT_EQ(JsonData::minprice, 0);
    EXPECT_EQ(JsonData::maxprice, 0);
    EXPECT_TRUE(JsonData::isChinese);
    EXPECT_EQ(JsonData::sex, 0);
    EXPECT_FALSE(JsonData::e_mail);
    EXPECT_FALSE(JsonData::phoneNumber);
    EXPECT_FALSE(JsonData::userName);
    EXPECT_FALSE(JsonData::password);
    EXPECT_TRUE(JsonData::chineseDic.empty());
    EXPECT_TRUE(JsonData::englishDic.empty());
    EXPECT_TRUE(JsonData::chineseDropdownItem.empty());
    EXPECT_TRUE(JsonData::englishDropdownItem.empty());
    EXPECT_TRUE(JsonData::chineseDicCompany.empty());
    EXPECT_TRUE(JsonData::englishDicCompany.empty());
    EXPECT_TRUE(JsonData::ImgUrls.empty());
    EXPECT_TRUE(JsonData::ImageNames.empty());
    EXPECT_TRUE(JsonData::ColorIsCollects.empty());
    EXPECT_EQ(JsonData::mathType, JsonData::MathType::HuaWen);
    // Both flags start true, which means armed: the first entry into either section empties the
    // contrast set.
    EXPECT_TRUE(JsonData::isHuaWen);
    EXPECT_TRUE(JsonData::isYangPing);
}

}  // namespace session_test
