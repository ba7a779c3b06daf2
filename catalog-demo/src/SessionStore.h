// The bearer sessions: access and refresh tokens in memory, each session bound to a customer
// after a login. Every operation costs O(1) (amortised) whatever the number of sessions:
// sessions are kept in the order they were issued, which is also the order their tokens
// expire (the lifetimes are fixed), so the expired ones are taken from the front as requests
// come. Each client (requesting address) holds at most `perClient` sessions; issuing one more
// ends its oldest. Thread-safe.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace catalog_demo {

class SessionStore {
  public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        std::chrono::seconds accessLifetime{3600};
        std::chrono::seconds refreshLifetime{86400};
        size_t perClient = 1000;
    };
    struct Tokens {
        std::string access;
        std::string refresh;
    };

    explicit SessionStore(Limits limits, std::function<Clock::time_point()> now = Clock::now);

    // A new session for `client`, acting for `customer` (0: nobody yet).
    Tokens Issue(const std::string& client, int customer);
    // Ends the session of a refresh token (a refresh token works once) and gives the customer
    // it acted for; none when the token is unknown or has expired.
    std::optional<int> Redeem(const std::string& refresh);
    // The customer of a live access token (0: nobody signed in); none when it is not live.
    std::optional<int> Customer(const std::string& access);
    // Binds a live access token's session to `customer`; false when the token is not live.
    bool Bind(const std::string& access, int customer);
    // Sessions whose refresh token is still live; and access tokens still live.
    size_t Sessions();
    size_t LiveAccessTokens();

  private:
    struct Session;
    using Iterator = std::list<Session>::iterator;
    struct Session {
        std::string access, refresh, client;
        int customer = 0;
        Clock::time_point accessExpiry, refreshExpiry;
        bool accessLive = true;
        std::list<Iterator>::iterator inClient;
    };

    void Expire(Clock::time_point now);
    void Remove(Iterator it);
    static std::string RandomToken();

    Limits limits_;
    std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    std::list<Session> sessions_;  // in the order issued
    Iterator accessFront_;         // the first session whose access token is live
    std::unordered_map<std::string, Iterator> byAccess_, byRefresh_;
    std::unordered_map<std::string, std::list<Iterator>> byClient_;  // each in the order issued
};

}  // namespace catalog_demo
