/*
 * Each key has a bucket of tokens that refills with time up to the burst; a request takes one
 * token or learns how long to wait.
 */
#include "RateLimiter.h"

#include <cmath>

namespace score {

bool RateLimiter::Allow(const std::string& key, Clock::time_point now, int& retryAfterSeconds) {
    std::lock_guard<std::mutex> guard(lock_);
    if (now - lastSweep_ > std::chrono::seconds(60)) Sweep(now);
    auto [it, added] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!added) {
        b.tokens =
            std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * perSecond_);
        b.at = now;
    }
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return true;
    }
    // At 30 per minute with 0.25 tokens left, 0.75 / 0.5 gives 1.5, rounded up to 2 seconds.
    retryAfterSeconds = static_cast<int>(std::ceil((1 - b.tokens) / perSecond_));
    return false;
}

void RateLimiter::Sweep(Clock::time_point now) {
    lastSweep_ = now;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const double full =
            it->second.tokens + std::chrono::duration<double>(now - it->second.at).count() * perSecond_;
        // A full bucket equals a new one, so forgetting it changes no answer.
        it = full >= burst_ ? buckets_.erase(it) : std::next(it);
    }
}

}  // namespace score
