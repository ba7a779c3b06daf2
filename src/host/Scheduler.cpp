/*
 * Keeps timed work in one unsorted list with absolute due times; Run takes the earliest due entry
 * again and again until none is left. Work that runs once is simply an entry with interval 0.
 */
#include "host/Scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "host/Component.h"
#include "host/Time.h"
#include "platform/Log.h"

namespace host {

Scheduler::Id Scheduler::After(Component* owner, double seconds, std::function<void()> work) {
    return Every(owner, seconds, 0, std::move(work));
}

Scheduler::Id Scheduler::Every(Component* owner, double first, double interval,
                               std::function<void()> work) {
    Id id = next_++;
    // hasOwner tells work scheduled without an owner from work whose owner has gone: both
    // references are null, but Run drops just the second.
    entries_.push_back(Entry{id, Ref<Component>(owner), owner != nullptr,
                             Time::time() + std::max(0.0, first), std::max(0.0, interval),
                             std::move(work)});
    return id;
}

bool Scheduler::Cancel(Id id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.id == id; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

void Scheduler::CancelOwner(const Component* owner) {
    std::erase_if(entries_, [&](const Entry& e) { return e.hasOwner && e.owner.Get() == owner; });
}

bool Scheduler::IsScheduled(Id id) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e.id == id; });
}

void Scheduler::Run(double now) {
    // Work that keeps rescheduling itself with no delay could stay due forever, so one call stops
    // after this many runs.
    constexpr int kMaxRunsPerCall = 10000;
    for (int runs = 0; runs < kMaxRunsPerCall; ++runs) {
        // The earliest due entry whose owner still exists.
        std::erase_if(entries_, [](const Entry& e) { return e.hasOwner && !e.owner; });
        auto it = std::min_element(entries_.begin(), entries_.end(),
                                   [](auto& a, auto& b) { return a.due < b.due; });
        if (it == entries_.end() || it->due > now) return;
        // Copied, and the entry advanced or erased, before the call: the work may schedule or
        // cancel entries, which invalidates `it`.
        std::function<void()> work = it->work;
        if (it->interval > 0) {
            // Counts from the old due time: due 1.0, interval 0.5, now 2.1 runs three times.
            it->due += it->interval;
        } else {
            entries_.erase(it);
        }
        try {
            if (work) work();
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("scheduled work threw: ") + e.what());
        } catch (...) {
            platform::Log::Error("scheduled work threw an unknown exception");
        }
    }
}

}  // namespace host
