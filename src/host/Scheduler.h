#pragma once
// Scheduling of work on the frame loop: once after t seconds, or every r seconds. Work
// scheduled by a component ends with it.
#include <cstdint>
#include <functional>
#include <vector>

#include "host/Object.h"

namespace host {

class Component;

class Scheduler {
  public:
    using Id = std::uint64_t;
    // Runs `work` once, `seconds` from now (scene time).
    Id After(Component* owner, double seconds, std::function<void()> work);
    // Runs `work` every `interval` seconds, the first time `first` seconds from now.
    Id Every(Component* owner, double first, double interval, std::function<void()> work);
    bool Cancel(Id id);
    void CancelOwner(const Component* owner);
    bool IsScheduled(Id id) const;
    size_t Count() const { return entries_.size(); }
    // Runs everything due at `now`, earliest first; a repeating entry that fell behind runs
    // once for each interval it missed.
    void Run(double now);

  private:
    struct Entry {
        Id id;
        Ref<Component> owner;
        bool hasOwner;
        double due;
        double interval;  // 0: once
        std::function<void()> work;
    };
    std::vector<Entry> entries_;
    Id next_ = 1;
};

}  // namespace host
