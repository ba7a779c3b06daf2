#pragma once
// The automation driver: runs a script's steps between the frames of the program's loop.
// Actions (click, type, drag, ...) go through host::UserActions, which runs the frames they
// need; waits are checked once a frame until they hold or their time is up. Time is the
// loop's real time, so frames keep running while the driver waits.
#include <functional>
#include <string>

#include "app/Script.h"
#include "app/TreeDump.h"
#include "host/Harness.h"
#include "host/Scene.h"

namespace app {

struct DriverHooks {
    // Seconds on a monotonic clock.
    std::function<double()> now;
    // Writes a screenshot of the current frame; the reason on failure.
    std::function<std::string(const std::string& file)> screenshot;
    // Asks the program to quit after this frame.
    std::function<void()> quit;
    // The frame loop's counts, written into dumped trees; none when unset.
    std::function<FrameCounts()> frames;
};

class Driver {
  public:
    enum class State { Running, Finished, Failed };

    Driver(Script script, host::Scene& scene, host::UserActions& user, DriverHooks hooks);

    // Runs what is due now: at most one action, or one check of a wait. Call between frames.
    State Advance();
    State state() const { return state_; }
    // "FILE:LINE: STEP: what was found instead" once Failed.
    const std::string& error() const { return error_; }
    size_t nextStep() const { return next_; }

  private:
    void Fail(const Step& step, const std::string& what);
    // Whether a wait holds; `found` says what there is instead.
    bool WaitHolds(const Step& step, std::string* found);
    // Whether the step's text is a secret: its target is a masked field (by the field's
    // content type while the step runs), or there is no object to tell, or a type step's
    // target is no input field.
    void UpdateMasking(const Step& step);
    // The step as the log and failure messages show it (its text masked when it is a secret).
    std::string Shown(const Step& step) const;

    Script script_;
    host::Scene& scene_;
    host::UserActions& user_;
    DriverHooks hooks_;
    size_t next_ = 0;
    bool waiting_ = false;
    double deadline_ = 0;
    State state_ = State::Running;
    std::string error_;
    bool masked_ = false;
    char asterisk_ = '*';
};

}  // namespace app
