/*
 * Checks how Event keeps its handlers, one per owner, and what happens when the list changes
 * during a raise. The last test covers LogCapture, which other tests rely on to read log lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Log.h"

using platform::Event;

TEST(Event, RaisesInSubscriptionOrderAndReplacesSameOwner) {
    Event<int> e;
    std::vector<std::string> calls;
    int a = 0, b = 0;
    e.Add(&a, [&](int v) { calls.push_back("a" + std::to_string(v)); });
    e.Add(&b, [&](int v) { calls.push_back("b" + std::to_string(v)); });
    // Owners are told apart by address. Adding again for &a replaces its handler but keeps its
    // place, so "A1" still comes before "b1".
    e.Add(&a, [&](int v) { calls.push_back("A" + std::to_string(v)); });
    e.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"A1", "b1"}));
    EXPECT_EQ(e.Count(), 2u);
}

TEST(Event, RaiseWithoutListenersAndRemoveUnknownOwnerAreHarmless) {
    Event<> e;
    int owner = 0;
    e.Remove(&owner);
    e.Raise();
    EXPECT_EQ(e.Count(), 0u);
}

TEST(Event, HandlersChangedWhileRaisingTakeEffectSafely) {
    Event<> e;
    int a = 0, b = 0, c = 0;
    std::vector<char> calls;
    e.Add(&a, [&] {
        calls.push_back('a');
        e.Remove(&a);                              // removing itself while running
        e.Remove(&b);                              // a later handler is skipped in this raise
        e.Add(&c, [&] { calls.push_back('c'); });  // waits for the next raise
    });
    e.Add(&b, [&] { calls.push_back('b'); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<char>{'a'}));
    e.Raise();
    // The list is not cleared between raises: 'a' is left from the first, and only 'c' was added
    // by the second.
    EXPECT_EQ(calls, (std::vector<char>{'a', 'c'}));
}

TEST(Log, CaptureSeesExactLines) {
    platform::LogCapture capture;
    platform::Log::Warning("MainThread.Process() - Execute error: boom");
    platform::Log::Debug("-----> hello");
    EXPECT_EQ(capture.Texts(platform::LogLevel::Warning),
              std::vector<std::string>{"MainThread.Process() - Execute error: boom"});
    // Contains finds the debug line as well, whereas Texts returns one level only.
    EXPECT_TRUE(capture.Contains("-----> hello"));
}
