#include "platform/audio/SongClock.h"

#include <algorithm>
#include <cmath>

namespace platform {

void SongClock::Reset() { *this = SongClock(rate_); }

void SongClock::Measure(const Report& r) {
    if (r.frames == last_.frames && r.stamp == last_.stamp) return;
    last_ = r;
    if (!haveRef_) {
        ref_ = nextRef_ = r;
        haveRef_ = true;
        return;
    }
    // The device's rate over the last few seconds: long enough to average out callback jitter,
    // short enough to follow a sound server that wanders.
    const double span = r.stamp - ref_.stamp;
    if (span >= 1.0) {
        const double measured = static_cast<double>(r.frames - ref_.frames) / rate_ / span;
        if (std::isfinite(measured)) ratio_ = std::clamp(measured, 0.9, 1.1);
    }
    if (r.stamp - nextRef_.stamp >= 2.0) {
        ref_ = nextRef_;
        nextRef_ = r;
    }
}

double SongClock::Raw(const Report& r, double now, double period) const {
    // Past the next expected callback the device has stopped pulling: hold.
    const double since = std::clamp(now - r.stamp, 0.0, 2.0 * period);
    return static_cast<double>(r.frames) / rate_ + since * ratio_;
}

double SongClock::Read(const Report& report, double now, double period) {
    Measure(report);
    const double raw = Raw(report, now, period);
    if (!started_) {
        started_ = true;
        lastNow_ = now;
        out_ = raw;
        return out_;
    }
    const double dt = std::max(0.0, now - lastNow_);
    lastNow_ = now;
    if (now - report.stamp > 2.0 * period) {
        out_ = std::max(out_, raw);  // the device stopped pulling: hold
        return out_;
    }
    const double predicted = out_ + dt * ratio_;
    const double error = raw - predicted;
    if (error > kSnapSeconds) {
        out_ = raw;  // a new device or a long stall: catch up at once
    } else if (error < -kSnapSeconds) {
        // The device stopped: wait where we are until it goes on.
    } else {
        // Take a tenth of the error per read, no faster than the slew limit.
        const double step = std::clamp(error * 0.1, -kMaxSlew * dt, kMaxSlew * dt);
        out_ = std::max(out_, predicted + step);
    }
    return out_;
}

}  // namespace platform
