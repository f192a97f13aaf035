#pragma once
// Token buckets by key (a device id, an address): `burst` requests at once, then `perMinute`.
// Buckets that have refilled are forgotten, so memory stays bounded by the active keys.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace score {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double perMinute, double burst) : perSecond_(perMinute / 60.0), burst_(burst) {}

    // True when the request may go on; otherwise `retryAfterSeconds` says when it may.
    bool Allow(const std::string& key, Clock::time_point now, int& retryAfterSeconds);

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void Sweep(Clock::time_point now);

    double perSecond_, burst_;
    std::mutex lock_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastSweep_{};
};

}  // namespace score
