/*
 * Steps through a script as a state machine: each Advance takes the step at next_, acts or checks
 * once, and then moves on, keeps waiting or ends in Failed. Waits and sleeps span several calls
 * through waiting_ and deadline_. Before a step acts, UpdateMasking decides whether its text is a
 * secret, and the log lines and failure messages then take their wording from Shown. Finished and
 * Failed are final: further calls only return the state.
 */
#include "app/Driver.h"

#include <nlohmann/json.hpp>

#include "app/Masking.h"
#include "app/TreeDump.h"
#include "host/InputField.h"
#include "platform/Log.h"

namespace app {
namespace {

std::string Quoted(const std::string& s) {
    return nlohmann::json(s).dump();
}

}  // namespace

Driver::Driver(Script script, host::Scene& scene, host::UserActions& user, DriverHooks hooks)
    : script_(std::move(script)), scene_(scene), user_(user), hooks_(std::move(hooks)) {
    if (script_.steps.empty()) state_ = State::Finished;
}

void Driver::Fail(const Step& step, const std::string& what) {
    // A copy, so that the masked wording goes into the message while the script keeps its own
    // text.
    Step shown = step;
    shown.source = Shown(step);
    error_ = StepFailure(script_, shown, what);
    state_ = State::Failed;
}

void Driver::UpdateMasking(const Step& step) {
    if (step.kind != StepKind::Type && step.kind != StepKind::WaitText) return;
    host::ViewObject* o = host::FindByPath(scene_, step.path);
    const host::InputField* field = o ? o->GetComponent<host::InputField>() : nullptr;
    // A wait on an object that exists but is no input field leaves masked_ alone, so the text of a
    // plain label stays readable.
    if (field) {
        if (IsMasked(*field)) masked_ = true, asterisk_ = field->asteriskChar;
    } else if (!o || step.kind == StepKind::Type) {
        // Text meant for an object that is not there (yet), or typed into something that is
        // no input field, may be a secret as well.
        masked_ = true;
    }
}

std::string Driver::Shown(const Step& step) const {
    if (!masked_) return step.source;
    // Split and joined again so that only the text changes: with the asterisk *, a third word abc
    // becomes ***, and the path stays readable.
    auto words = SplitWords(step.source, nullptr);
    // The text is the third word of both type and wait-text.
    if (!words || words->size() < 3) return step.source;
    (*words)[2] = MaskText((*words)[2], asterisk_);
    return JoinWords(*words);
}

// found may be filled even when the wait holds; Advance uses it only when the time has run out.
bool Driver::WaitHolds(const Step& step, std::string* found) {
    host::ViewObject* o = host::FindByPath(scene_, step.path);
    switch (step.kind) {
        case StepKind::WaitShown:
            if (!o) {
                *found = "no object at " + Quoted(step.path);
                return false;
            }
            *found = Quoted(step.path) + " is hidden";
            return o->activeInHierarchy();
        case StepKind::WaitHidden:
            *found = Quoted(step.path) + " is shown";
            // A missing object counts as hidden.
            return !o || !o->activeInHierarchy();
        case StepKind::WaitText: {
            auto text = user_.TextOf(step.path);
            if (!text) {
                *found =
                    o ? Quoted(step.path) + " shows no text" : "no object at " + Quoted(step.path);
                return false;
            }
            *found = "found " + Quoted(masked_ ? MaskText(*text, asterisk_) : *text);
            return *text == step.text;
        }
        default:
            return true;
    }
}

Driver::State Driver::Advance() {
    if (state_ != State::Running) return state_;
    if (next_ >= script_.steps.size()) return state_ = State::Finished;
    const Step& step = script_.steps[next_];
    // Decided before the step acts (a field may be gone after a type step) and again at each
    // check of a wait (the field may appear meanwhile); once masked, a step stays masked.
    if (!waiting_) masked_ = false, asterisk_ = '*';
    UpdateMasking(step);
    const double now = hooks_.now ? hooks_.now() : 0;
    // Leaves the current step: clearing waiting_ makes the next one start with fresh masking and
    // its own deadline.
    auto done = [&] {
        waiting_ = false;
        ++next_;
        if (next_ >= script_.steps.size()) state_ = State::Finished;
        return state_;
    };
    host::ActionResult result;
    switch (step.kind) {
        case StepKind::Click:
            result = user_.Click(step.path);
            break;
        case StepKind::Type:
            result = user_.Type(step.path, step.text);
            break;
        case StepKind::Key:
            user_.PressKey(step.key);
            break;
        case StepKind::Drag:
            result = user_.Drag(step.path, {step.dx, step.dy});
            break;
        case StepKind::Wheel:
            result = user_.Wheel(step.path, step.amount);
            break;
        case StepKind::WaitShown:
        case StepKind::WaitHidden:
        case StepKind::WaitText: {
            if (!waiting_) {
                waiting_ = true;
                // Set only at the first check. A wait of 2 seconds begun at 10 gets the deadline
                // 12: a call at 11.9 keeps waiting, a call at 12 fails unless the condition holds
                // by then.
                deadline_ = now + step.seconds;
            }
            std::string found;
            // Checked before the deadline, so even a wait of 0 seconds gets one look at the scene.
            if (WaitHolds(step, &found)) return done();
            if (now >= deadline_) {
                Fail(step, found + " after " + FormatSeconds(step.seconds));
                return state_;
            }
            return state_;
        }
        case StepKind::Sleep:
            if (!waiting_) {
                waiting_ = true;
                deadline_ = now + step.seconds;
            }
            // Running out of time is success for a sleep, unlike for the waits above.
            if (now >= deadline_) return done();
            return state_;
        case StepKind::Screenshot: {
            std::string e =
                hooks_.screenshot ? hooks_.screenshot(step.path) : "screenshots need a window";
            if (!e.empty()) result = host::ActionResult::Fail(e);
            break;
        }
        case StepKind::DumpTree:
            if (std::string e = WriteTree(
                    scene_, step.path,
                    hooks_.frames ? std::optional<FrameCounts>(hooks_.frames()) : std::nullopt);
                !e.empty())
                result = host::ActionResult::Fail(e);
            break;
        case StepKind::Quit:
            if (hooks_.quit) hooks_.quit();
            // done moves past this step; the state is then set outright because steps may remain
            // after a quit.
            done();
            return state_ = State::Finished;
    }
    // A key step sets no result, so it relies on the default value counting as success.
    if (!result) {
        Fail(step, result.error);
        return state_;
    }
    // Only completed actions get here; waits, sleeps and quit return earlier and are not logged.
    platform::Log::Info("script: " + script_.file + ":" + std::to_string(step.line) + ": " +
                        Shown(step));
    return done();
}

}  // namespace app
