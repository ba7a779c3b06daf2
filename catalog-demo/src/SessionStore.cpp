/*
 * Issues, looks up and ends sessions held in one list, with indexes by access token, refresh token
 * and client that store list iterators. Those stay valid while other sessions come and go. Public
 * methods take the mutex and drop expired entries before they look anything up; Expire and Remove
 * rely on the caller holding it.
 */
#include "SessionStore.h"

#include <sodium.h>

#include <stdexcept>

namespace catalog_demo {

SessionStore::SessionStore(Limits limits, std::function<Clock::time_point()> now)
    : limits_(limits), now_(std::move(now)), accessFront_(sessions_.end()) {
    // A negative result is the only failure; libsodium returns 1 when it was already initialised.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    if (limits_.perClient == 0) limits_.perClient = 1;
}

std::string SessionStore::RandomToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 32 bytes make 64 hex digits, plus the terminating zero.
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// With the default lifetimes, a session loses its access token at 3600 seconds but stays
// redeemable until 86400, when it is removed whole. A token is already dead at the exact moment of
// its expiry.
void SessionStore::Expire(Clock::time_point now) {
    while (accessFront_ != sessions_.end() && accessFront_->accessExpiry <= now) {
        byAccess_.erase(accessFront_->access);
        accessFront_->accessLive = false;
        ++accessFront_;
    }
    while (!sessions_.empty() && sessions_.front().refreshExpiry <= now) Remove(sessions_.begin());
}

void SessionStore::Remove(Iterator it) {
    // Moved on before the erase below, which would leave it pointing at a destroyed element.
    if (it == accessFront_) ++accessFront_;
    if (it->accessLive) byAccess_.erase(it->access);
    byRefresh_.erase(it->refresh);
    auto client = byClient_.find(it->client);
    if (client != byClient_.end()) {
        client->second.erase(it->inClient);
        if (client->second.empty()) byClient_.erase(client);
    }
    sessions_.erase(it);
}

SessionStore::Tokens SessionStore::Issue(const std::string& client, int customer) {
    Tokens t{RandomToken(), RandomToken()};
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = now_();
    Expire(now);
    // Remove may drop the client's list when it empties it: look it up again each time.
    for (auto own = byClient_.find(client);
         own != byClient_.end() && own->second.size() >= limits_.perClient;
         own = byClient_.find(client))
        Remove(own->second.front());
    // Taken only after the loop, since Remove may have erased this client's list.
    auto& mine = byClient_[client];
    Session s;
    s.access = t.access;
    s.refresh = t.refresh;
    s.client = client;
    s.customer = customer;
    s.accessExpiry = now + limits_.accessLifetime;
    s.refreshExpiry = now + limits_.refreshLifetime;
    sessions_.push_back(std::move(s));
    const Iterator it = std::prev(sessions_.end());
    // The end position means no earlier session has a live access token, so the new one becomes
    // the first.
    if (accessFront_ == sessions_.end()) accessFront_ = it;
    it->inClient = mine.insert(mine.end(), it);
    byAccess_.emplace(t.access, it);
    byRefresh_.emplace(t.refresh, it);
    return t;
}

std::optional<int> SessionStore::Redeem(const std::string& refresh) {
    std::lock_guard<std::mutex> lock(mutex_);
    Expire(now_());
    auto found = byRefresh_.find(refresh);
    if (found == byRefresh_.end()) return std::nullopt;
    // Copied out first because Remove destroys the session, and its access token ends with it.
    const int customer = found->second->customer;
    Remove(found->second);
    return customer;
}

std::optional<int> SessionStore::Customer(const std::string& access) {
    std::lock_guard<std::mutex> lock(mutex_);
    Expire(now_());
    auto found = byAccess_.find(access);
    if (found == byAccess_.end()) return std::nullopt;
    return found->second->customer;
}

bool SessionStore::Bind(const std::string& access, int customer) {
    std::lock_guard<std::mutex> lock(mutex_);
    Expire(now_());
    auto found = byAccess_.find(access);
    if (found == byAccess_.end()) return false;
    found->second->customer = customer;
    return true;
}

size_t SessionStore::Sessions() {
    std::lock_guard<std::mutex> lock(mutex_);
    Expire(now_());
    return sessions_.size();
}

size_t SessionStore::LiveAccessTokens() {
    std::lock_guard<std::mutex> lock(mutex_);
    Expire(now_());
    return byAccess_.size();
}

}  // namespace catalog_demo
