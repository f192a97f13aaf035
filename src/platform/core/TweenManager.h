#pragma once
// The engine system that owns and advances every tween (see Tween.h for the rules game code relies
// on). Obtain it with Engine::GetSystem<TweenManager>(); the Tween:: functions use the current engine's.
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Tween.h"

namespace platform {

class TweenManager;

namespace detail {

// One tween or sequence. Positions are kept in double so long loops do not drift.
class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Settings
    double duration = 0;  // one loop, no delay
    double delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool customEaseParams = false;
    float overshootOrAmplitude = kDefaultOvershoot;
    float period = 0;
    std::function<float(float)> curve;
    bool unscaled = false;
    bool autoKill = true;
    const void* target = nullptr;
    std::vector<const void*> links;  // objects whose destruction kills this tween
    std::function<void()> onStart, onUpdate, onComplete, onKill;

    TweenManager* manager = nullptr;

    // State
    bool killed = false;
    bool paused = false;
    bool complete = false;
    bool started = false;  // start values read, OnStart fired
    bool nested = false;   // driven by a sequence
    double elapsed = 0;    // delay included
    int completedLoops = 0;

    double LoopsDuration() const {
        return loops < 0 ? std::numeric_limits<double>::infinity() : duration * loops;
    }
    double TotalDuration() const { return delay + LoopsDuration(); }
    float Eased(float t) const;

    // Moves to `total` seconds (delay included), writing values and firing callbacks.
    void Goto(double total);
    // Back to time 0: start values written again (when it had started), no callbacks.
    void Reset();
    virtual void MarkKilled() { killed = true; }

protected:
    virtual void Startup() {}
    virtual void Rewind() = 0;
    // `local`: seconds into the current loop, already mirrored when a Yoyo loop plays backwards.
    virtual void Apply(double local, long loop, bool backward) = 0;
};

}  // namespace detail

class TweenManager : public EngineSystem {
public:
    TweenManager() = default;
    ~TweenManager() override;

    // The ease of tweens that are not given one.
    Ease defaultEase = Ease::OutQuad;

    void PreLateUpdate() override;
    void OnNodeDestroyed(Node* node) override;
    void OnComponentDestroyed(Component* component) override;

    // Running (not killed) tweens at the top level; tweens inside sequences are not counted.
    size_t ActiveCount() const;

    // Takes ownership of a new top-level tween.
    void Add(std::shared_ptr<detail::TweenCore> tween);
    // Marks killed (after completing it when asked and possible), fires OnKill, drops its links.
    void Kill(detail::TweenCore& tween, bool complete);
    void Complete(detail::TweenCore& tween);
    // The tween is now inside a sequence: the sequence takes over its links.
    void Adopt(detail::TweenCore& sequence, detail::TweenCore& child);
    void AddLink(detail::TweenCore& tween, const void* object);

    int KillTarget(const void* target, bool complete);
    int CompleteTarget(const void* target);
    int KillAll(bool complete);
    bool IsTweening(const void* target) const;

private:
    void DropLinks(detail::TweenCore& tween);
    void KillLinked(const void* object);
    void Compact();

    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    std::unordered_map<const void*, int> links_;  // object -> tweens linked to it
    size_t killedCount_ = 0;
    size_t nestedCount_ = 0;
};

}  // namespace platform
