#pragma once
// The memory cache of a downloader: records by address, each with the bytes it holds, in
// order of use (least recently used first). Trim drops the least recently used records until
// the bytes fit a bound, skipping those the caller still needs (a download running for the
// address, callbacks waiting for it). Dropping a record only drops the cache's reference: a
// picture shown elsewhere lives on with its holders.
//
// Not thread-safe: both downloaders use it on the main thread only.
#include <cstddef>
#include <iterator>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

template <class Value>
class LruCache {
  public:
    struct Entry {
        std::string first;  // the address
        Value second;
        std::size_t bytes = 0;
    };
    using iterator = typename std::list<Entry>::iterator;
    using const_iterator = typename std::list<Entry>::const_iterator;

    LruCache() = default;
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // Least recently used first.
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The bytes of every record held.
    std::size_t bytes() const { return bytes_; }

    bool contains(const std::string& key) const { return index_.count(key) != 0; }
    // Looks a record up without counting it as a use.
    iterator find(const std::string& key) {
        const auto found = index_.find(key);
        return found == index_.end() ? entries_.end() : found->second;
    }
    const_iterator find(const std::string& key) const {
        const auto found = index_.find(key);
        return found == index_.end() ? entries_.end() : const_iterator(found->second);
    }
    // A hit: the record becomes the most recently used. Null when there is none.
    Value* Use(const std::string& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        entries_.splice(entries_.end(), entries_, found->second);
        return &found->second->second;
    }
    // Adds a record as the most recently used; a key already present keeps its record (and
    // its place). Says whether it was added.
    bool Insert(const std::string& key, Value value, std::size_t bytes) {
        if (index_.count(key) != 0) return false;
        entries_.push_back(Entry{key, std::move(value), bytes});
        try {
            index_.emplace(key, std::prev(entries_.end()));
        } catch (...) {
            entries_.pop_back();
            throw;
        }
        bytes_ += bytes;
        return true;
    }
    std::size_t erase(const std::string& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return 0;
        bytes_ -= found->second->bytes;
        entries_.erase(found->second);
        index_.erase(found);
        return 1;
    }
    void clear() {
        index_.clear();
        entries_.clear();
        bytes_ = 0;
    }
    // Drops the least recently used records, except those `pinned(key)` keeps, until the
    // bytes held are at most `limitBytes` (or only pinned records are left). Returns how many
    // were dropped.
    template <class Pinned>
    std::size_t Trim(std::size_t limitBytes, Pinned&& pinned) {
        std::size_t dropped = 0;
        for (auto it = entries_.begin(); bytes_ > limitBytes && it != entries_.end();) {
            if (pinned(std::as_const(it->first))) {
                ++it;
                continue;
            }
            bytes_ -= it->bytes;
            index_.erase(it->first);
            it = entries_.erase(it);
            ++dropped;
        }
        return dropped;
    }

  private:
    std::list<Entry> entries_;
    std::unordered_map<std::string, iterator> index_;
    std::size_t bytes_ = 0;
};

// Hands the free pages of the heap back to the system; called after a trim dropped records.
// Freeing a picture of some MiB raises glibc's mmap threshold, so the next pictures come from
// the heap arenas, which keep what is freed: without this the bound saves much less memory.
inline void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}
