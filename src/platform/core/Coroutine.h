#pragma once
// Resumable tasks advanced once per frame by the engine, owned by a component and stopped with it.
//
//   platform::Task Blink() {
//       co_await platform::Seconds{0.5f};     // scaled game time
//       co_await platform::NextFrame{};
//       co_await Other();                      // runs another task to its end
//   }
//   StartCoroutine(Blink());
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/CoroutineShim.h"

namespace platform {

class Component;
struct Routine;

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Seconds, SecondsRealtime, Until };

class Task {
public:
    struct promise_type {
        Routine* routine = nullptr;
        coro::coroutine_handle<> continuation;

        Task get_return_object() { return Task{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    Handle Release() { return std::exchange(h_, {}); }

    // Awaiting a task from another task runs it to its end, then goes on.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// A running task's bookkeeping, owned by the scheduler.
struct Routine {
    uint64_t id = 0;
    Component* owner = nullptr;
    Task::Handle root;
    coro::coroutine_handle<> resumeAt;  // innermost suspended task
    WaitKind wait = WaitKind::None;
    long waitFrame = 0;  // frame in which the wait began
    double seconds = 0;  // remaining time for the timed waits
    std::function<bool()> until;
    bool finished = false;
    bool stopped = false;
    bool running = false;
};

// Identifies a started task, for StopCoroutine.
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Task::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame {
    detail::WaitAwaiter operator co_await() const { return {WaitKind::NextFrame, 0, {}}; }
};
struct EndOfFrame {
    detail::WaitAwaiter operator co_await() const { return {WaitKind::EndOfFrame, 0, {}}; }
};
struct Seconds {
    float t;
    detail::WaitAwaiter operator co_await() const { return {WaitKind::Seconds, t, {}}; }
};
struct SecondsRealtime {
    float t;
    detail::WaitAwaiter operator co_await() const { return {WaitKind::SecondsRealtime, t, {}}; }
};
struct Until {
    std::function<bool()> pred;
    detail::WaitAwaiter operator co_await() const { return {WaitKind::Until, 0, pred}; }
};
struct While {
    std::function<bool()> pred;
    detail::WaitAwaiter operator co_await() const {
        auto p = pred;
        return {WaitKind::Until, 0, [p] { return !p(); }};
    }
};
// Waits until a request reports isDone().
template <class Request>
struct DoneT {
    const Request& request;
    detail::WaitAwaiter operator co_await() const {
        const Request* r = &request;
        return {WaitKind::Until, 0, [r] { return r->isDone(); }};
    }
};
template <class Request>
DoneT<Request> Done(const Request& r) {
    return {r};
}

}  // namespace platform
