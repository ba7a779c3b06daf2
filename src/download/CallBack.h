#pragma once
// A callback value with an identity, so that a callback list can refuse a second copy of the
// same callback and remove it again: two callbacks are equal when they name the same receiver
// and the same operation (Bind), the same plain function, or are copies of one function
// object. A callback bound to a scene object (a component) reads as empty once that object is
// destroyed, so a list never calls into a destroyed screen.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/Object.h"

template <class... Args>
class CallBack {
  public:
    CallBack() = default;
    CallBack(std::nullptr_t) {}
    // A plain function: equal to every callback made from the same function.
    CallBack(void (*fn)(Args...)) {
        if (!fn) return;
        fn_ = fn;
        std::memcpy(key_.op, &fn, sizeof(fn));
    }
    // A function object (a lambda): equal only to its own copies.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CallBack> &&
                                                !std::is_pointer_v<std::decay_t<F>> &&
                                                std::is_invocable_v<F&, Args...>>>
    CallBack(F fn) : fn_(std::move(fn)) {
        key_.serial = NextSerial();
    }

    // `receiver`'s operation `op`. When the receiver is a scene object, the callback is empty
    // from the moment that object is destroyed.
    template <class R, class Op>
    static CallBack Bind(R* receiver, Op op) {
        static_assert(std::is_member_function_pointer_v<Op>);
        static_assert(sizeof(Op) <= sizeof(Key::op));
        CallBack c;
        if (!receiver || !op) return c;
        c.key_.receiver = static_cast<const void*>(receiver);
        std::memcpy(c.key_.op, &op, sizeof(Op));
        if constexpr (std::is_base_of_v<host::Object, R>)
            c.liveness_ = static_cast<const host::Object*>(receiver)->Liveness();
        c.fn_ = [receiver, op](Args... args) { (receiver->*op)(std::forward<Args>(args)...); };
        return c;
    }

    // False for a callback made from nothing or whose receiver has been destroyed.
    explicit operator bool() const {
        if (!fn_) return false;
        if (liveness_) return liveness_->alive;
        return true;
    }
    // Calls the callback if it is not empty.
    void operator()(Args... args) const {
        if (*this) fn_(std::forward<Args>(args)...);
    }
    bool operator==(const CallBack& other) const {
        return key_.receiver == other.key_.receiver && key_.serial == other.key_.serial &&
               std::memcmp(key_.op, other.key_.op, sizeof(key_.op)) == 0;
    }

  private:
    struct Key {
        const void* receiver = nullptr;
        std::uint64_t serial = 0;
        unsigned char op[2 * sizeof(void(host::Object::*)())] = {};
    };
    static std::uint64_t NextSerial() {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1);
    }

    std::function<void(Args...)> fn_;
    std::shared_ptr<host::detail::Liveness> liveness_;
    Key key_;
};

// An ordered callback list without duplicates: the shape both picture downloaders keep per
// address.
template <class... Args>
class CallBackList {
  public:
    using Callback = CallBack<Args...>;

    // Appends unless an equal callback is in the list already.
    void AddCallBack(const Callback& callBack) {
        for (const Callback& c : m_callBacks)
            if (c == callBack) return;
        m_callBacks.push_back(callBack);
    }
    void RemoveCallBack(const Callback& callBack) {
        std::erase_if(m_callBacks, [&](const Callback& c) { return c == callBack; });
    }
    void ClearCallBack() { m_callBacks.clear(); }
    int Count() const { return static_cast<int>(m_callBacks.size()); }
    // Calls every non-empty callback in order, then empties the list. The list is taken
    // first, so a callback that adds to it again is kept for the next time.
    template <class... CallArgs>
    void CallAll(CallArgs&&... args) {
        std::vector<Callback> callBacks;
        callBacks.swap(m_callBacks);
        for (const Callback& c : callBacks)
            if (c) c(args...);
    }

    std::vector<Callback> m_callBacks;
};
