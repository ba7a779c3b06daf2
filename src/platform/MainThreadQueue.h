#pragma once
// Work posted from any thread to run on the main thread, in posting order, at the next frame.
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

class MainThreadQueue {
  public:
    using Work = std::function<void()>;

    // The process-wide queue that the frame loop drains once a frame.
    static MainThreadQueue& Main();

    void Post(Work work);
    // Runs everything posted before this call, in order. Work posted while draining waits
    // for the next drain, so a job that re-posts itself cannot starve the frame.
    // Returns how many jobs ran.
    size_t Drain();
    size_t Pending() const;
    // Drops everything not yet run (used at shutdown and by tests).
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<Work> pending_;
};

}  // namespace platform
