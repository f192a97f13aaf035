#include "platform/audio/SongClock.h"

#include <algorithm>
#include <cmath>

namespace platform {

double SongClock::HoldAfter(double period) {
    // A busy machine delays a callback by a few periods now and then; that is no stop.
    return std::max(4.0 * period, 0.05);
}

void SongClock::Reset() { *this = SongClock(rate_); }

void SongClock::Measure(const Report& r, double period) {
    if (r.frames == last_.frames && r.stamp == last_.stamp) return;
    const bool gap = haveRef_ && r.stamp - last_.stamp > 4.0 * period;
    last_ = r;
    if (gap) recent_.fill(Report{});
    recent_[next_] = r;
    next_ = (next_ + 1) % recent_.size();
    if (!haveRef_ || gap) {
        // Start measuring afresh; a pause in the callbacks says nothing about the card's rate.
        ref_ = nextRef_ = r;
        haveRef_ = true;
        return;
    }
    // The device's rate over the last few seconds: long enough to average out callback jitter,
    // short enough to follow a sound server that wanders.
    const double span = r.stamp - ref_.stamp;
    if (span >= 0.25) {
        const double measured = static_cast<double>(r.frames - ref_.frames) / rate_ / span;
        if (std::isfinite(measured)) ratio_ = std::clamp(measured, 0.9, 1.1);
    }
    if (r.stamp - nextRef_.stamp >= 2.0) {
        ref_ = nextRef_;
        nextRef_ = r;
    }
}

double SongClock::Raw(const Report& r, double now, double period, bool exact) const {
    // A callback that ran late says the card is further behind than it is: the earliest of the
    // recent ones (the highest projection) is the best witness. An exact report needs none.
    double best = -1e300;
    if (!exact) {
        for (const Report& k : recent_) {
            if (k.stamp <= 0 && k.frames == 0) continue;
            best = std::max(best, static_cast<double>(k.frames) / rate_ + (now - k.stamp) * ratio_);
        }
    }
    // Well past the next expected callback the device has stopped pulling: hold.
    const double since = std::clamp(now - r.stamp, 0.0, HoldAfter(period));
    const double latest = static_cast<double>(r.frames) / rate_ + since * ratio_;
    return std::min(std::max(best, latest), latest + period);
}

double SongClock::Read(const Report& report, double now, double period, bool exact) {
    Measure(report, period);
    const double raw = Raw(report, now, period, exact);
    raw_ = raw;
    if (!started_) {
        started_ = true;
        lastNow_ = now;
        out_ = raw;
        return out_;
    }
    const double dt = std::max(0.0, now - lastNow_);
    lastNow_ = now;
    if (now - report.stamp > HoldAfter(period)) {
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
        // Take a third of the error per read, no faster than the slew limit: a card that fell behind
        // (a delayed driver thread) is followed within a few frames without a visible jump.
        const double step = std::clamp(error * kGain, -kMaxSlew * dt, kMaxSlew * dt);
        out_ = std::max(out_, predicted + step);
    }
    return out_;
}

}  // namespace platform
