/*
 * Advances numeric animations and reports their values through callbacks. To queues an entry, and
 * Run, called with the frame's delta, moves each one on, passes the eased value to onUpdate and
 * removes it at the end before onComplete. Kill and CancelOwner take entries out early, and
 * entries whose owner has died are dropped on the next Run. No callback runs while the code still
 * relies on a position in tweens_.
 */
#include "host/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "host/Component.h"
#include "host/Math.h"
#include "platform/Log.h"

namespace host {

namespace {
// A failing callback is logged; it must not leave the frame loop.
template <class F>
void CallSafely(const F& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("tween callback threw: ") + e.what());
    } catch (...) {
        platform::Log::Error("tween callback threw an unknown exception");
    }
}
}  // namespace

// Maps progress, clamped to 0..1, onto a curve from 0 to 1. InOutQuad gives 0.125 at 0.25 and
// 0.875 at 0.75. OutBack goes past the target before settling, about 1.088 at 0.5, so receivers
// must accept values outside from..to.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutSine:
            return -(std::cos(3.14159265f * t) - 1) / 2;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
    }
    return t;
}

TweenRunner::Id TweenRunner::To(Component* owner, float from, float to, float duration, Ease ease,
                                std::function<void(float)> onUpdate,
                                std::function<void()> onComplete) {
    Id id = next_++;
    // Whether an owner was given is stored separately, because an empty reference alone could mean
    // either no owner or a dead one. A negative duration becomes 0, which finishes on the first
    // Run.
    tweens_.push_back(Entry{id, Ref<Component>(owner), owner != nullptr, from, to,
                            std::max(0.0f, duration), 0, ease, std::move(onUpdate),
                            std::move(onComplete)});
    return id;
}

bool TweenRunner::Kill(Id id, bool complete) {
    auto it = std::find_if(tweens_.begin(), tweens_.end(), [&](auto& e) { return e.id == id; });
    if (it == tweens_.end()) return false;
    // Taken out of the list first, so the callbacks may start or kill other tweens freely.
    Entry e = std::move(*it);
    tweens_.erase(it);
    if (complete) {
        if (e.onUpdate) CallSafely([&] { e.onUpdate(e.to); });
        if (e.onComplete) CallSafely(e.onComplete);
    }
    return true;
}

void TweenRunner::CancelOwner(const Component* owner) {
    // Drops the owner's tweens without calling onUpdate or onComplete. The hasOwner test keeps a
    // null argument from matching tweens that never had an owner.
    std::erase_if(tweens_, [&](const Entry& e) { return e.hasOwner && e.owner.Get() == owner; });
}

bool TweenRunner::IsRunning(Id id) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](auto& e) { return e.id == id; });
}

void TweenRunner::Run(float deltaTime) {
    // Callbacks may start or kill tweens: work on ids, not positions.
    std::vector<Id> ids;
    ids.reserve(tweens_.size());
    for (auto& e : tweens_) ids.push_back(e.id);
    for (Id id : ids) {
        auto it = std::find_if(tweens_.begin(), tweens_.end(), [&](auto& e) { return e.id == id; });
        // Killed by an earlier callback of this pass. Tweens started during the pass are not in
        // ids and wait for the next Run.
        if (it == tweens_.end()) continue;
        if (it->hasOwner && !it->owner) {
            tweens_.erase(it);
            continue;
        }
        it->elapsed += deltaTime;
        const float t = it->duration > 0 ? it->elapsed / it->duration : 1.0f;
        const float value = Lerp(it->from, it->to, Evaluate(it->ease, t));
        // Copied, because the callback may kill this tween or make the list reallocate while it is
        // running.
        auto onUpdate = it->onUpdate;
        const bool done = t >= 1.0f;
        std::function<void()> onComplete;
        if (done) {
            onComplete = std::move(it->onComplete);
            // Already removed when the callbacks run: IsRunning is false in onComplete, and a Kill
            // from the last onUpdate returns false without stopping onComplete.
            tweens_.erase(it);
        }
        if (onUpdate) CallSafely([&] { onUpdate(value); });
        if (done && onComplete) CallSafely(onComplete);
    }
}

}  // namespace host
