#pragma once
// Holds a windowed loop to the engine's target frame rate: sleeps off the rest of each frame, and
// after a long stall starts counting afresh instead of rushing to catch up.
#include <algorithm>
#include <chrono>
#include <thread>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // `between` runs about every millisecond while waiting (the host pumps input with it).
    template <class F>
    void Wait(int targetFrameRate, F&& between) {
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / std::max(1, targetFrameRate)));
        next_ += period;
        auto now = Clock::now();
        if (next_ < now - period) {
            next_ = now;
            return;
        }
        while (now < next_) {
            between();
            std::this_thread::sleep_until(std::min(next_, now + std::chrono::milliseconds(1)));
            now = Clock::now();
        }
    }

    void Wait(int targetFrameRate) {
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / std::max(1, targetFrameRate)));
        next_ += period;
        const auto now = Clock::now();
        if (next_ < now - period)
            next_ = now;
        else
            std::this_thread::sleep_until(next_);
    }

private:
    Clock::time_point next_ = Clock::now();
};
