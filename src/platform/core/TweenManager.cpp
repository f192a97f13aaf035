/*
 * Steps tweens along their timelines and keeps the list that owns them. Each frame the manager
 * adds the scaled or unscaled delta to a tween's elapsed time and hands the sum to Goto, which
 * works out the loop and the position in it, has the value written and fires the callbacks.
 * Killing only sets a flag and a counter; the entry stays in the list until Compact runs at the
 * end of the frame's pass, so callbacks may kill or add tweens while a loop is walking the list. A
 * per-object link count lets the destruction of an unlinked object be dismissed without a search.
 */
#include "platform/core/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace platform {
namespace detail {
namespace {
// Float frame times summed over many frames miss exact boundaries by a few ulps.
constexpr double kArriveEpsilon = 1e-5;
}  // namespace

float TweenCore::Eased(float t) const {
    // A custom curve wins over any ease, and its result is not clamped, so it may overshoot.
    if (curve) return curve(Clamp01(t));
    return customEaseParams ? EaseValue(ease, t, overshootOrAmplitude, period) : EaseValue(ease, t);
}

void TweenCore::Goto(double total) {
    if (killed) return;
    const double full = LoopsDuration();
    const bool finite = std::isfinite(full);
    // Snaps to the exact end: with delay 0.5 and two loops of 1 s, any total above 2.49999 becomes
    // 2.5.
    if (finite && total > delay + full - kArriveEpsilon) total = delay + full;
    if (total < 0) total = 0;
    elapsed = total;

    double pos = total - delay;
    // The elapsed time is already stored, so the wait adds up from step to step.
    if (pos < -kArriveEpsilon && !started) return;  // still waiting
    pos = std::max(pos, 0.0);
    if (!started) {
        started = true;
        Startup();
        if (onStart) onStart();
        if (killed) return;
    }

    // A zero-length tween with finite loops is at its end on its first step after the delay.
    const bool atEnd = finite && pos >= full - kArriveEpsilon;
    long loop = 0;
    double local = 0;
    if (atEnd) {
        // Dividing would name a loop too many here: 2 s into two 1 s loops gives index 2, but the
        // last is 1. For Yoyo, index 1 runs backwards, so the position becomes 0, the start value.
        loop = std::max(loops, 1) - 1;
        local = duration;
    } else if (duration > 0) {
        loop = static_cast<long>(std::floor(pos / duration));
        local = std::clamp(pos - static_cast<double>(loop) * duration, 0.0, duration);
    }
    completedLoops = atEnd ? std::max(loops, 1) : static_cast<int>(std::min<long>(loop, 1L << 30));
    const bool backward = loopType == LoopType::Yoyo && loop % 2 == 1;
    Apply(backward ? duration - local : local, loop, backward);
    if (killed) return;
    if (onUpdate) onUpdate();
    if (killed) return;
    if (!atEnd) {
        // Moving back from the end re-arms OnComplete.
        complete = false;
    } else if (!complete) {
        // Set before the callback, so reaching the end again from inside it does not fire it
        // twice.
        complete = true;
        if (onComplete) onComplete();
    }
}

void TweenCore::Reset() {
    if (started) Rewind();
    elapsed = 0;
    completedLoops = 0;
    complete = false;
}

}  // namespace detail

TweenManager::~TweenManager() {
    // No callbacks: whatever they would touch may be gone already.
    for (auto& t : tweens_) t->MarkKilled();
}

void TweenManager::Add(std::shared_ptr<detail::TweenCore> tween) {
    tween->manager = this;
    // Overwrites the ease, so a tween's own ease must be set after this call.
    tween->ease = defaultEase;
    tweens_.push_back(std::move(tween));
}

void TweenManager::PreLateUpdate() {
    const double scaled = Time::deltaTime, unscaled = Time::unscaledDeltaTime;
    // Tweens added by callbacks land past `n` and start next frame. Nothing is erased while this
    // runs, so the raw pointers stay valid even if the vector grows.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        detail::TweenCore* t = tweens_[i].get();
        if (t->killed || t->nested || t->paused || t->complete) continue;
        const double step = t->unscaled ? unscaled : scaled;
        // With a zero delta nothing runs, not even OnStart.
        if (step <= 0) continue;
        t->Goto(t->elapsed + step);
        // A finished tween without autoKill stays in the list and is skipped by later passes.
        if (!t->killed && t->complete && t->autoKill) Kill(*t, false);
    }
    Compact();
}

void TweenManager::Compact() {
    if (killedCount_ == 0 && nestedCount_ == 0) return;
    // Nested tweens leave the list too, so the manager no longer keeps them alive.
    std::erase_if(tweens_,
                  [](const std::shared_ptr<detail::TweenCore>& t) { return t->killed || t->nested; });
    killedCount_ = nestedCount_ = 0;
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (auto& t : tweens_) n += !t->killed && !t->nested;
    return n;
}

void TweenManager::Complete(detail::TweenCore& tween) {
    if (tween.killed || tween.nested || !std::isfinite(tween.LoopsDuration())) return;
    // A tween still in its delay is started by this jump, OnStart included.
    if (!tween.complete) tween.Goto(tween.TotalDuration());
    if (!tween.killed && tween.complete && tween.autoKill) Kill(tween, false);
}

void TweenManager::Kill(detail::TweenCore& tween, bool complete) {
    if (tween.killed || tween.nested) return;
    if (complete && !tween.complete && std::isfinite(tween.LoopsDuration())) {
        tween.Goto(tween.TotalDuration());
        if (tween.killed) return;  // a callback killed it already
    }
    // Marked before OnKill runs, so a Kill from inside that callback returns at once.
    tween.MarkKilled();
    ++killedCount_;
    DropLinks(tween);
    if (tween.onKill) tween.onKill();
}

void TweenManager::Adopt(detail::TweenCore& sequence, detail::TweenCore& child) {
    child.nested = true;
    ++nestedCount_;
    // If both were linked to one object, the sequence now lists it twice and its count is 2;
    // DropLinks then takes off one per entry.
    for (const void* l : child.links) sequence.links.push_back(l);  // the counts move with them
    child.links.clear();
}

void TweenManager::AddLink(detail::TweenCore& tween, const void* object) {
    // One entry per object keeps the list in step with the count.
    if (!object || std::find(tween.links.begin(), tween.links.end(), object) != tween.links.end()) return;
    tween.links.push_back(object);
    ++links_[object];
}

void TweenManager::DropLinks(detail::TweenCore& tween) {
    for (const void* l : tween.links)
        if (auto it = links_.find(l); it != links_.end() && --it->second <= 0) links_.erase(it);
    tween.links.clear();
}

void TweenManager::KillLinked(const void* object) {
    if (links_.find(object) == links_.end()) return;
    for (auto& t : tweens_) {
        if (t->killed || t->nested) continue;
        if (std::find(t->links.begin(), t->links.end(), object) == t->links.end()) continue;
        // Marks directly instead of calling Kill, so OnKill does not fire.
        t->MarkKilled();
        ++killedCount_;
        DropLinks(*t);
    }
    links_.erase(object);
}

void TweenManager::OnNodeDestroyed(Node* node) { KillLinked(node); }
void TweenManager::OnComponentDestroyed(Component* component) { KillLinked(component); }

int TweenManager::KillTarget(const void* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    // Index loop: completing may add tweens.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        // Holds its own reference, since a callback may grow the vector and move its elements.
        auto t = tweens_[i];
        if (t->killed || t->nested || t->target != target) continue;
        Kill(*t, complete);
        ++n;
    }
    return n;
}

int TweenManager::CompleteTarget(const void* target) {
    if (!target) return 0;
    int n = 0;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        auto t = tweens_[i];
        if (t->killed || t->nested || t->complete || t->target != target) continue;
        // Endless tweens cannot complete, so they are left out of the returned number.
        if (!std::isfinite(t->LoopsDuration())) continue;
        Complete(*t);
        ++n;
    }
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    const size_t count = tweens_.size();  // tweens made by the completions survive
    for (size_t i = 0; i < count; ++i) {
        auto t = tweens_[i];
        if (t->killed || t->nested) continue;
        Kill(*t, complete);
        ++n;
    }
    return n;
}

bool TweenManager::IsTweening(const void* target) const {
    // Paused and delayed tweens count as tweening; completed ones that were kept do not.
    for (auto& t : tweens_)
        if (!t->killed && !t->nested && !t->complete && t->target == target) return true;
    return false;
}

}  // namespace platform
