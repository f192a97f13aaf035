/*
 * Keeps tap statistics in two ways: a running mean and squared deviation that need no stored taps,
 * and an optional list of offsets for the median. With the list switched off RobustMedian returns
 * 0, while Mean, Spread and Describe still work.
 */
#include "gameplay/sound/TapTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    const double hi = v[mid];
    if (v.size() % 2 == 1) return hi;
    // nth_element has left the smaller half in front of mid, so its largest value is the other
    // middle one.
    const double lo = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lo + hi) / 2;
}

}  // namespace

void TapTiming::Add(double offsetMs) {
    ++count_;
    const double d = offsetMs - mean_;
    mean_ += d / static_cast<double>(count_);
    // One factor uses the old mean and one the new: taps of 10 and 20 give 10 * 5 = 50, a spread
    // of about 7.
    m2_ += d * (offsetMs - mean_);
    if (keep_) offsets_.push_back(offsetMs);
}

void TapTiming::Clear() {
    count_ = 0;
    mean_ = m2_ = 0;
    offsets_.clear();
}

double TapTiming::Mean() const { return mean_; }

double TapTiming::Spread() const { return count_ < 2 ? 0 : std::sqrt(m2_ / static_cast<double>(count_ - 1)); }

std::string TapTiming::Describe() const {
    if (count_ == 0) return "";
    const long mean = std::lround(Mean());
    const long spread = std::lround(Spread());
    char text[64];
    if (mean == 0)
        std::snprintf(text, sizeof text, "on time \u00b1 %ld", spread);
    else
        std::snprintf(text, sizeof text, "%s %ld ms \u00b1 %ld", mean < 0 ? "early" : "late", std::labs(mean),
                      spread);
    return text;
}

double TapTiming::RobustMedian() const {
    if (offsets_.empty()) return 0;
    const double m = Median(offsets_);
    std::vector<double> dev;
    dev.reserve(offsets_.size());
    for (double x : offsets_) dev.push_back(std::fabs(x - m));
    // For 10, 12, 14 and 200 the median is 13 and the median deviation 2, so the limit is 15; 200
    // drops out and the result is 12.
    const double limit = std::max(15.0, 3.0 * Median(dev));
    std::vector<double> kept;
    for (double x : offsets_)
        if (std::fabs(x - m) <= limit) kept.push_back(x);
    return Median(kept);
}
