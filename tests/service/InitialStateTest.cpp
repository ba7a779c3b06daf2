// The session state as static initialisation leaves it, read before anything resets or
// writes it: a program of its own, with this one test, so that no other test runs first.
#include <gtest/gtest.h>

#include "InitialSession.h"
#include "service/NetWork.h"

#ifndef VINTORELK_DEVELOPMENT_SERVICE
#error "the test needs the build's development base address"
#endif

TEST(SessionAtStart, EveryMemberHoldsItsInitialValue) {
    EXPECT_STREQ(JsonData::kDevelopmentIP, VINTORELK_DEVELOPMENT_SERVICE);
    session_test::ExpectInitialSession();
    // The service client's static fields.
    EXPECT_EQ(NetWork::parentID, 1);
    EXPECT_EQ(NetWork::flowers, 1);
    EXPECT_EQ(NetWork::math, 1);
    EXPECT_FALSE(NetWork::stopDownloads);
    EXPECT_FALSE(NetWork::handOffTopCategory);
    EXPECT_FALSE(NetWork::signInPrompt);
}
