/*
 * Steps coroutines from the frame loop and decides when each one continues. Step points g_waitSlot
 * at the entry being run, a host awaitable inside the coroutine stores its condition there through
 * SetWaitCondition, and Resume later tests that condition and steps the entry again once it holds.
 * A null handle marks a finished or cancelled entry; the loops mark entries first and erase them
 * afterwards.
 */
#include "host/Task.h"

#include <algorithm>
#include <string>

#include "host/Component.h"
#include "host/Time.h"
#include "platform/Log.h"

namespace host {
namespace {
// The condition that the running task set when it suspended.
std::function<bool()>* g_waitSlot = nullptr;
}  // namespace

void TaskRunner::SetWaitCondition(std::function<bool()> ready) {
    if (g_waitSlot) *g_waitSlot = std::move(ready);
}

void WaitSeconds::await_suspend(std::coroutine_handle<>) const {
    const double due = Time::time() + seconds;
    TaskRunner::SetWaitCondition([due] { return Time::time() >= due; });
}

void NextFrame::await_suspend(std::coroutine_handle<>) const {
    const long long frame = Time::frameCount();
    TaskRunner::SetWaitCondition([frame] { return Time::frameCount() > frame; });
}

TaskRunner::~TaskRunner() {
    CancelAll();
}

bool TaskRunner::Step(Entry& entry) {
    // Clears the old condition first, so that a coroutine that suspends without setting one can be
    // told from one that did.
    entry.ready = nullptr;
    // A running task may start another one, which nests a Step inside this one. Restoring the
    // outer slot lets the outer task still set its own condition afterwards.
    std::function<bool()>* previous = g_waitSlot;
    g_waitSlot = &entry.ready;
    entry.handle.resume();
    g_waitSlot = previous;
    if (!entry.handle.done()) {
        if (!entry.ready) {
            // Suspended on something that is not a host awaitable: poll it every frame.
            entry.ready = [] { return true; };
        }
        return true;
    }
    // The exception lives in the promise, so it has to be read before destroy() frees the
    // coroutine.
    if (auto error = entry.handle.promise().error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("request task threw: ") + e.what());
        } catch (...) {
            platform::Log::Error("request task threw an unknown exception");
        }
    }
    entry.handle.destroy();
    entry.handle = {};
    return false;
}

TaskRunner::Id TaskRunner::Start(Component* owner, Task task) {
    Task::Handle handle = task.Release();
    // Ids start at 1, so 0 can stand for an empty or already finished task.
    if (!handle) return 0;
    auto entry = std::make_unique<Entry>(
        Entry{next_++, Ref<Component>(owner), owner != nullptr, handle, nullptr});
    Entry* raw = entry.get();
    if (!Step(*raw)) return 0;
    entries_.push_back(std::move(entry));
    return raw->id;
}

void TaskRunner::Resume() {
    // Tasks started while resuming wait for the next call.
    const size_t count = entries_.size();
    // The second bound covers a resumed task that cancels others, which shortens the list.
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry* e = entries_[i].get();
        if (!e->handle) continue;
        // hasOwner tells a task started without an owner, which runs on, from one whose owner has
        // gone.
        if (e->hasOwner && !e->owner) {
            e->handle.destroy();
            e->handle = {};
            continue;
        }
        if (e->ready && e->ready()) {
            if (!Step(*e)) continue;
        }
    }
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->handle; });
}

bool TaskRunner::Cancel(Id id) {
    for (auto& e : entries_) {
        if (e->id == id && e->handle) {
            e->handle.destroy();
            e->handle = {};
            std::erase_if(entries_, [](const std::unique_ptr<Entry>& x) { return !x->handle; });
            return true;
        }
    }
    return false;
}

void TaskRunner::CancelOwner(const Component* owner) {
    for (auto& e : entries_) {
        if (e->hasOwner && e->handle && (e->owner.Get() == owner || !e->owner)) {
            e->handle.destroy();
            e->handle = {};
        }
    }
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->handle; });
}

void TaskRunner::CancelAll() {
    for (auto& e : entries_) {
        if (e->handle) e->handle.destroy();
        e->handle = {};
    }
    entries_.clear();
}

bool TaskRunner::IsRunning(Id id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](auto& e) { return e->id == id && e->handle; });
}

}  // namespace host
