/*
 * Reads elapsed seconds from steady_clock, which never runs backward; RealClock subtracts its
 * construction time to start near zero.
 */
#include "platform/core/Time.h"

#include <chrono>

namespace platform {
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

RealClock::RealClock() : start_(SteadySeconds()) {}
double RealClock::Now() { return SteadySeconds() - start_; }

}  // namespace platform
