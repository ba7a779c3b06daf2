// The session store on its own, with a clock the test moves.
#include "SessionStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using catalog_demo::SessionStore;
using namespace std::chrono_literals;

namespace {

// The fixture hands the store a clock that is just the member `now`, so a test ages every token by
// adding to it and nothing waits.
class SessionStoreTest : public ::testing::Test {
  protected:
    SessionStore::Clock::time_point now = SessionStore::Clock::time_point{} + 1000h;
    // Access tokens last 60 s, refresh tokens 600 s, and one client address holds at most 3
    // sessions.
    SessionStore::Limits limits{60s, 600s, 3};
    // Declared after `now` and `limits` because members are initialised in declaration order and
    // the store uses both.
    SessionStore store{limits, [this] { return now; }};
};

TEST_F(SessionStoreTest, AccessTokensEndAtTheirLifetimeRefreshTokensAtTheirs) {
    const auto a = store.Issue("10.0.0.1", 0);
    EXPECT_TRUE(store.Bind(a.access, 7));
    now += 59s;
    EXPECT_EQ(store.Customer(a.access), 7);
    now += 1s;
    // Exactly 60 s after issue the token is already dead: the end of a lifetime is exclusive.
    EXPECT_EQ(store.Customer(a.access), std::nullopt);
    EXPECT_FALSE(store.Bind(a.access, 8));
    EXPECT_EQ(store.LiveAccessTokens(), 0u);
    EXPECT_EQ(store.Sessions(), 1u);  // the refresh token still works
    EXPECT_EQ(store.Redeem(a.refresh), 7);
    EXPECT_EQ(store.Redeem(a.refresh), std::nullopt) << "a refresh token works once";

    const auto b = store.Issue("10.0.0.1", 5);
    now += 600s;
    EXPECT_EQ(store.Redeem(b.refresh), std::nullopt);
    EXPECT_EQ(store.Sessions(), 0u);
}

TEST_F(SessionStoreTest, TheOldestSessionOfAClientGoesPastTheBound) {
    std::vector<SessionStore::Tokens> mine;
    for (int i = 0; i < 3; ++i) mine.push_back(store.Issue("10.0.0.1", i + 1));
    const auto other = store.Issue("10.0.0.2", 9);
    mine.push_back(store.Issue("10.0.0.1", 4));
    EXPECT_EQ(store.Customer(mine[0].access), std::nullopt);
    EXPECT_EQ(store.Redeem(mine[0].refresh), std::nullopt);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(store.Customer(mine[i].access), i + 1);
    EXPECT_EQ(store.Customer(other.access), 9);
    EXPECT_EQ(store.Sessions(), 4u);
    // A redeemed session no longer counts: the client may issue one more without losing any.
    ASSERT_EQ(store.Redeem(mine[1].refresh), 2);
    const auto fresh = store.Issue("10.0.0.1", 2);
    for (int i = 2; i < 4; ++i) EXPECT_EQ(store.Customer(mine[i].access), i + 1);
    EXPECT_EQ(store.Customer(fresh.access), 2);
}

TEST_F(SessionStoreTest, ManySessionsExpireAsTimePasses) {
    SessionStore big({60s, 120s, 100000}, [this] { return now; });
    std::vector<SessionStore::Tokens> tokens;
    for (int i = 0; i < 50000; ++i) {
        tokens.push_back(big.Issue("10.0.0." + std::to_string(i % 200), 0));
        // The clock moves after token 25000 is issued, so indices 0 to 25000, which is 25001
        // tokens, are the older group.
        if (i == 25000) now += 30s;  // the second half is 30 s younger
    }
    EXPECT_EQ(big.LiveAccessTokens(), 50000u);
    now += 31s;  // the first half's access tokens have expired, the second half's not
    EXPECT_EQ(big.Customer(tokens[0].access), std::nullopt);
    EXPECT_EQ(big.Customer(tokens[25001].access), 0);
    EXPECT_EQ(big.LiveAccessTokens(), 50000u - 25001u);
    // The older sessions are now 121 s old, past the 120 s refresh lifetime; the younger are 91 s
    // old.
    now += 60s;
    EXPECT_EQ(big.Sessions(), 50000u - 25001u);
    now += 30s;
    EXPECT_EQ(big.Sessions(), 0u);
}

}  // namespace
