#pragma once
// A map that keeps its entries in insertion order (as the session's tables are walked in
// the order their entries arrived), with hashed lookup. Erasing keeps the order of the rest.
#include <cstddef>
#include <iterator>
#include <list>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

template <class Key, class Value>
class OrderedMap {
  public:
    using value_type = std::pair<const Key, Value>;
    using iterator = typename std::list<value_type>::iterator;
    using const_iterator = typename std::list<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(const OrderedMap& other) { *this = other; }
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            clear();
            for (const auto& entry : other) emplace(entry.first, entry.second);
        }
        return *this;
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    bool contains(const Key& key) const { return index_.count(key) != 0; }
    std::size_t count(const Key& key) const { return index_.count(key); }
    iterator find(const Key& key) {
        const auto found = index_.find(key);
        return found == index_.end() ? entries_.end() : found->second;
    }
    const_iterator find(const Key& key) const {
        const auto found = index_.find(key);
        return found == index_.end() ? entries_.end() : const_iterator(found->second);
    }
    // Adds key → value unless the key is present; says where the entry is and whether it
    // was added.
    template <class... Args>
    std::pair<iterator, bool> emplace(const Key& key, Args&&... args) {
        if (const auto found = index_.find(key); found != index_.end())
            return {found->second, false};
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        const iterator added = std::prev(entries_.end());
        try {
            index_.emplace(key, added);
        } catch (...) {
            entries_.pop_back();
            throw;
        }
        return {added, true};
    }
    // The value for `key`, added value-initialised at the end when missing.
    Value& operator[](const Key& key) { return emplace(key).first->second; }
    Value& at(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) throw std::out_of_range("OrderedMap::at: no such key");
        return found->second->second;
    }
    std::size_t erase(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return 0;
        entries_.erase(found->second);
        index_.erase(found);
        return 1;
    }
    void clear() {
        index_.clear();
        entries_.clear();
    }

  private:
    std::list<value_type> entries_;
    std::unordered_map<Key, iterator> index_;
};
