#pragma once
// Request tasks: C++20 coroutines run by the frame loop. Starting a task on a component runs
// it at once up to its first suspension; the frame loop resumes it when what it awaits is
// ready. Tasks end with their component. Any number may be in flight.
//
//   host::Task Fetch() {
//       co_await host::WaitSeconds(0.5);
//       auto answer = co_await completion;   // signalled by another thread or the HTTP client
//   }
//   scene.tasks().Start(this, Fetch());
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "host/Object.h"

namespace host {

class Component;

class Task {
  public:
    struct promise_type {
        std::exception_ptr error;
        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() {
        if (handle_) handle_.destroy();
    }
    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// Runs the tasks of one scene.
class TaskRunner {
  public:
    using Id = std::uint64_t;
    ~TaskRunner();
    // Runs the task now up to its first suspension. Returns 0 if it already finished.
    Id Start(Component* owner, Task task);
    // Resumes every task whose awaited condition is ready (once each per call).
    void Resume();
    bool Cancel(Id id);
    void CancelOwner(const Component* owner);
    void CancelAll();
    size_t Count() const { return entries_.size(); }
    bool IsRunning(Id id) const;

    // Used by awaitables while a task of this runner is running.
    static void SetWaitCondition(std::function<bool()> ready);

  private:
    struct Entry {
        Id id;
        Ref<Component> owner;
        bool hasOwner;
        Task::Handle handle;
        std::function<bool()> ready;
    };
    // Steps one entry; returns false once the coroutine has finished (and was destroyed).
    bool Step(Entry& entry);
    std::vector<std::unique_ptr<Entry>> entries_;
    Id next_ = 1;
};

// Awaitable: resume after `seconds` of scene time.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return seconds <= 0; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

// Awaitable: resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

// Awaitable: resume once `condition` holds (checked once a frame).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(std::coroutine_handle<>) const { TaskRunner::SetWaitCondition(condition); }
    void await_resume() const noexcept {}
};

// A value that arrives later, possibly from another thread. `Set` is thread-safe; the task
// that awaits it is resumed by the frame loop on the main thread.
template <class T>
class Completion {
  public:
    Completion() : state_(std::make_shared<State>()) {}
    void Set(T value) const {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->ready.load()) return;
            state_->value.emplace(std::move(value));
        }
        state_->ready.store(true);
    }
    bool Ready() const { return state_->ready.load(); }
    // The value once ready (moved out).
    T Take() const {
        std::lock_guard lock(state_->mutex);
        return std::move(*state_->value);
    }

    bool await_ready() const noexcept { return Ready(); }
    void await_suspend(std::coroutine_handle<>) const {
        auto state = state_;
        TaskRunner::SetWaitCondition([state] { return state->ready.load(); });
    }
    T await_resume() const { return Take(); }

  private:
    struct State {
        std::mutex mutex;
        std::optional<T> value;
        std::atomic<bool> ready{false};
    };
    std::shared_ptr<State> state_;
};

}  // namespace host
