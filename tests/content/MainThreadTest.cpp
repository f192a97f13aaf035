/*
 * Checks the queue that carries actions from worker threads to the frame loop: what is handed to
 * Do waits there until an Engine::Frame runs it. Each test builds an Engine first, then a node
 * with the MainThread component, and only then queues actions and steps frames. The captured
 * variables have no lock, as the workers merely hand over lambdas that touch them later, inside a
 * frame.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "content/MainThread.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using platform::Engine;
using platform::LogCapture;
using platform::Node;

TEST(MainThread, WorkerActionsRunInOrderOnTheNextStepAndAThrowDoesNotStopTheQueue) {
    Engine engine;
    Node::Create("MainThread")->AddComponent<gc::MainThread>();
    LogCapture capture;
    std::vector<int> ran;
    std::thread worker([&] {
        gc::MainThread::Do([&] { ran.push_back(1); });
        gc::MainThread::Do([] { throw std::runtime_error("bad thing"); });
        gc::MainThread::Do([&] { ran.push_back(3); });
        gc::MainThread::Do(nullptr);  // an absent action is skipped
    });
    // After the join all four calls to Do have returned, so an empty list proves that queuing
    // alone runs nothing.
    worker.join();
    EXPECT_TRUE(ran.empty());
    engine.Frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(capture.Texts(platform::LogLevel::Warning),
              std::vector<std::string>{"MainThread.Process() - Execute error: bad thing"});
}

TEST(MainThread, ActionAddedByAnActionRunsOneFrameLater) {
    Engine engine;
    Node::Create("MainThread")->AddComponent<gc::MainThread>();
    std::vector<long> frames;
    gc::MainThread::Do([&] {
        frames.push_back(platform::Time::frameCount);
        // Frame 1 records 1 and queues this inner action, which records 2 in frame 2. The third
        // frame shows that neither runs again.
        gc::MainThread::Do([&] { frames.push_back(platform::Time::frameCount); });
    });
    engine.RunFrames(3);
    EXPECT_EQ(frames, (std::vector<long>{1, 2}));
}

TEST(MainThread, ManyThreadsAtOnceLoseNothing) {
    Engine engine;
    Node::Create("MainThread")->AddComponent<gc::MainThread>();
    // A plain int is enough: the increments happen in engine.Frame() on this thread, not on the
    // eight workers.
    int count = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) gc::MainThread::Do([&] { ++count; });
        });
    for (int f = 0; f < 5; ++f) engine.Frame();  // drains while the workers still add
    for (auto& w : workers) w.join();
    // Nothing can be added after the joins, so one last frame takes the rest: 8 x 1000 = 8000.
    engine.Frame();
    EXPECT_EQ(count, 8000);
}
