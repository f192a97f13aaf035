#pragma once
// The one way for other threads to get work done on the main thread: Do() queues an action from any
// thread; the dispatcher component runs the queue once per frame.
#include <deque>
#include <functional>
#include <mutex>

#include "platform/core/Component.h"

namespace gc {

class MainThread : public platform::Component {
public:
    using Action = std::function<void()>;

    // Any thread.
    static void Do(Action action);
    // Main thread: runs the actions queued so far, in order. Actions added meanwhile wait a frame.
    static void MTProcess();
    static size_t PendingCountForTesting();

    void Update() override { MTProcess(); }

private:
    static inline std::mutex lock_;
    static inline std::deque<Action> _threadQueue;
};

}  // namespace gc
