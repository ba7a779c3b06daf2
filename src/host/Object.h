#pragma once
// Base of everything the scene owns (view objects and components) and the weak handle `Ref<T>`
// that code keeps instead of raw pointers: a Ref reads as null once its object is destroyed.
#include <memory>
#include <type_traits>

namespace host {

namespace detail {
struct Liveness {
    bool alive = true;
};
}  // namespace detail

class Object {
  public:
    Object() : liveness_(std::make_shared<detail::Liveness>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { liveness_->alive = false; }

    // False from the moment the object is destroyed (deferred destruction has run).
    bool IsAlive() const { return liveness_->alive; }
    const std::shared_ptr<detail::Liveness>& Liveness() const { return liveness_; }

    // Used by the scene when it destroys the object; every Ref to it reads null afterwards.
    void MarkDead() { liveness_->alive = false; }

  private:
    std::shared_ptr<detail::Liveness> liveness_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    T* Get() const { return (ptr_ && liveness_ && liveness_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset(T* object = nullptr) {
        ptr_ = object;
        if (object) {
            liveness_ = static_cast<const Object*>(object)->Liveness();
        } else {
            liveness_.reset();
        }
    }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<detail::Liveness> liveness_;
};

}  // namespace host
