/*
 * Moves control between nested tasks and records what a task waits for. A whole chain of awaited
 * tasks shares one Routine, whose resumeAt names the innermost suspended task, so resuming that
 * handle continues the chain where it stopped.
 */
#include "platform/core/Coroutine.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

coro::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    // An inner task resumes its parent directly; the root, or a task whose routine already
    // finished through an error, returns to whoever resumed it.
    if (p.continuation && p.routine && !p.routine->finished) return p.continuation;
    if (p.routine) p.routine->finished = true;
    return coro::noop_coroutine();
}

void Task::promise_type::unhandled_exception() {
    std::string what = "unknown error";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("Coroutine error: " + what);
    if (routine) routine->finished = true;  // the whole task ends, not just the inner one
}

coro::coroutine_handle<> Task::await_suspend(coro::coroutine_handle<promise_type> parent) noexcept {
    h_.promise().routine = parent.promise().routine;
    h_.promise().continuation = parent;
    return h_;
}

void detail::WaitAwaiter::await_suspend(coro::coroutine_handle<Task::promise_type> h) noexcept {
    Routine* r = h.promise().routine;
    if (!r) return;
    r->resumeAt = h;
    r->wait = kind;
    r->seconds = seconds;
    r->until = until;
    // Storing the frame lets a wait be told from one begun earlier.
    r->waitFrame = Time::frameCount;
}

}  // namespace platform
