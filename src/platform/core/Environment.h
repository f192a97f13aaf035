#pragma once
// Small readings of the process's surroundings that several services need.
#include <chrono>
#include <cstdlib>
#include <string>

namespace platform {

// The environment variable's value; empty when it is not set.
inline std::string EnvText(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Seconds on the steady clock (for time-outs and ages measured off the frame loop).
inline double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
