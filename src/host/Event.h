#pragma once
// Multicast events. A handler is either a receiver with one of its operations (subscribing the
// same pair twice has no further effect, and the pair removes it again) or a plain function
// with the id that `Add` returns. Raising with no subscriber does nothing; a handler may add
// or remove handlers, itself included, while the event is being raised: removed handlers are
// not called any more, added ones are called from the next raise on.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace host {

template <class... Args>
class Event {
  public:
    using Id = std::uint64_t;

    template <class R>
    void Add(R* receiver, void (R::*op)(Args...)) {
        Key key = MakeKey(receiver, op);
        for (auto& h : handlers_)
            if (!h->removed && h->hasKey && h->key == key) return;
        auto h = std::make_shared<Handler>();
        h->hasKey = true;
        h->key = key;
        h->fn = [receiver, op](Args... args) { (receiver->*op)(args...); };
        handlers_.push_back(std::move(h));
    }
    template <class R>
    void Remove(R* receiver, void (R::*op)(Args...)) {
        Key key = MakeKey(receiver, op);
        for (auto& h : handlers_)
            if (!h->removed && h->hasKey && h->key == key) h->removed = true;
        Compact();
    }
    // Removes every handler of `receiver`.
    void RemoveReceiver(const void* receiver) {
        for (auto& h : handlers_)
            if (h->hasKey && h->key.receiver == receiver) h->removed = true;
        Compact();
    }

    Id Add(std::function<void(Args...)> fn) {
        auto h = std::make_shared<Handler>();
        h->id = ++nextId_;
        h->fn = std::move(fn);
        handlers_.push_back(std::move(h));
        return nextId_;
    }
    void Remove(Id id) {
        if (id == 0) return;  // never returned by Add: an unset id removes nothing
        for (auto& h : handlers_)
            if (h->id == id) h->removed = true;
        Compact();
    }
    void RemoveAll() {
        for (auto& h : handlers_) h->removed = true;
        Compact();
    }

    void Raise(Args... args) {
        if (handlers_.empty()) return;
        auto snapshot = handlers_;  // shared handlers: removal marks are seen at once
        ++raising_;
        for (auto& h : snapshot) {
            if (!h->removed && h->fn) h->fn(args...);
        }
        --raising_;
        Compact();
    }
    void operator()(Args... args) { Raise(args...); }

    size_t Count() const {
        size_t n = 0;
        for (auto& h : handlers_) n += h->removed ? 0 : 1;
        return n;
    }
    bool Empty() const { return Count() == 0; }

  private:
    struct Key {
        const void* receiver = nullptr;
        unsigned char op[sizeof(void(Event::*)()) * 2] = {};
        bool operator==(const Key& o) const {
            return receiver == o.receiver && std::memcmp(op, o.op, sizeof(op)) == 0;
        }
    };
    struct Handler {
        Id id = 0;
        bool hasKey = false;
        Key key;
        bool removed = false;
        std::function<void(Args...)> fn;
    };
    template <class R, class Op>
    static Key MakeKey(R* receiver, Op op) {
        static_assert(sizeof(Op) <= sizeof(Key::op));
        Key k;
        k.receiver = static_cast<const void*>(receiver);
        std::memcpy(k.op, &op, sizeof(Op));
        return k;
    }
    void Compact() {
        if (raising_ == 0) {
            std::erase_if(handlers_, [](const std::shared_ptr<Handler>& h) { return h->removed; });
        }
    }

    std::vector<std::shared_ptr<Handler>> handlers_;
    Id nextId_ = 0;
    int raising_ = 0;
};

}  // namespace host
