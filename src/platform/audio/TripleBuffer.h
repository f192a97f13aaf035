#pragma once
// Hands the latest snapshot from one writer thread to one reader thread without locks or waiting:
// the writer fills a back copy and swaps it into the middle; the reader takes the middle when it is
// fresh.
#include <atomic>

namespace platform {

template <class T>
class TripleBuffer {
public:
    // Writer.
    T& Back() { return slots_[back_]; }
    void Swap() {
        const int old = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel);
        back_ = old & kIndex;
    }

    // Reader. True when a snapshot newer than the last one read was taken; Front() is valid after.
    bool Take() {
        if (!(middle_.load(std::memory_order_relaxed) & kFresh)) return false;
        const int old = middle_.exchange(front_, std::memory_order_acq_rel);
        front_ = old & kIndex;
        return true;
    }
    const T& Front() const { return slots_[front_]; }

private:
    static constexpr int kFresh = 4;
    static constexpr int kIndex = 3;
    T slots_[3]{};
    int back_ = 0;
    std::atomic<int> middle_{1};
    int front_ = 2;
};

}  // namespace platform
