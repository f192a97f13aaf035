/*
 * Hands work from other threads to the main thread through one locked queue, which MTProcess
 * empties in batches, logging an action that throws and going on with the next.
 */
#include "content/MainThread.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"

namespace gc {

void MainThread::Do(Action action) {
    std::lock_guard guard(lock_);
    _threadQueue.push_back(std::move(action));
}

void MainThread::MTProcess() {
    // Actions run outside the lock: std::mutex is not recursive, so an action calling Do() under
    // it would deadlock.
    std::deque<Action> local;
    {
        std::lock_guard guard(lock_);
        if (_threadQueue.empty()) return;
        local.swap(_threadQueue);
    }
    for (Action& action : local) {
        if (!action) continue;
        try {
            action();
        } catch (const std::exception& e) {
            platform::Log::Warning(std::string("MainThread.Process() - Execute error: ") + e.what());
        } catch (...) {
            platform::Log::Warning("MainThread.Process() - Execute error: unknown error");
        }
    }
}

size_t MainThread::PendingCountForTesting() {
    std::lock_guard guard(lock_);
    return _threadQueue.size();
}

}  // namespace gc
