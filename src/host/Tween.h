#pragma once
// Small tweens for the animated parts: a value moves from `from` to `to` over `duration`
// seconds of scene time with an easing curve; `onUpdate` sees each value, `onComplete` runs
// once at the end. Tweens of a component end with it.
#include <cstdint>
#include <functional>
#include <vector>

#include "host/Object.h"

namespace host {

class Component;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, InOutSine, OutBack };
float Evaluate(Ease ease, float t);

class TweenRunner {
  public:
    using Id = std::uint64_t;
    Id To(Component* owner, float from, float to, float duration, Ease ease,
          std::function<void(float)> onUpdate, std::function<void()> onComplete = nullptr);
    bool Kill(Id id, bool complete = false);
    void CancelOwner(const Component* owner);
    bool IsRunning(Id id) const;
    void Run(float deltaTime);
    size_t Count() const { return tweens_.size(); }

  private:
    struct Entry {
        Id id;
        Ref<Component> owner;
        bool hasOwner;
        float from, to, duration, elapsed;
        Ease ease;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
    };
    std::vector<Entry> tweens_;
    Id next_ = 1;
};

}  // namespace host
