#pragma once
// Tweens: values that move over time, owned by the engine's TweenManager.
//
//   Tween::Scale(icon, 1.0f, 0.25f).SetEase(Ease::OutBack);
//   Tween::DelayedCall(1.0f, [this] { ShowAd(); });                 // real time by default
//   Sequence s = Tween::Sequence();
//   s.AppendInterval(0.15f).Append(Tween::Scale(crown, 1.0f, 0.25f).SetEase(Ease::OutExpo));
//
// Timing
// - The manager advances tweens once per frame in the engine's PreLateUpdate: after Update and the
//   coroutines, before every LateUpdate. A LateUpdate therefore sees this frame's tweened values.
// - A tween made before that point of a frame (in Update, a tap handler, between frames) takes its first
//   step in the same frame, by that frame's delta time; one made inside a tween callback starts next
//   frame. Start values are read on the first step after the delay, not when the tween is made.
// - Scaled tweens advance by Time::deltaTime, SetUpdate(Unscaled) ones by Time::unscaledDeltaTime, so
//   they keep running while Time::timeScale is 0.
// - A tween that reaches its end writes the exact end value (for Yoyo with an even loop count, the
//   start value). Arrival is judged with a 1e-5 s tolerance so a fixed-step clock lands on the frame
//   you would count by hand (0.5 s at 60 fps = 30 frames).
//
// Callbacks, in this order within one step: OnStart (first step after the delay, before the first
// write), the value write, OnUpdate (after every write), OnComplete (once, after the final write and
// its OnUpdate), OnKill (once, when the tween is removed for any reason but its target being
// destroyed). A completed tween is killed right after OnComplete unless SetAutoKill(false).
//
// Lifetime
// - Kill(false) stops the tween where it is; Kill(true) first completes it (end value, OnUpdate,
//   OnComplete) and then kills it. Complete() jumps to the end and fires OnComplete once; both are
//   no-ops on a tween with infinite loops (it has no end) except that Kill(true) still kills it.
// - Tweens on a Node (Move, Scale, ...) and tweens given SetLink(node or component) die silently,
//   with no callback at all, when that object is destroyed: their callbacks would likely touch it.
//   A sequence dies whole when anything it contains is linked to a destroyed object.
// - Handles are cheap values holding a weak reference. Once the tween is gone (killed, completed and
//   auto-killed, engine destroyed) every operation is a no-op and IsActive() is false.
// - A tween put into a sequence belongs to it: the sequence drives it, and Kill, Complete, Pause,
//   Play, SetDelay and SetLoops on the inner tween are ignored with a warning.
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/core/Ease.h"
#include "platform/core/Math.h"

namespace platform {

class Node;
class Component;
class TweenHandle;
class Sequence;

namespace detail {
class TweenCore;
}

enum class LoopType : uint8_t {
    Restart,      // each loop starts again from the start value
    Yoyo,         // every other loop plays backwards
    Incremental,  // each loop goes on from where the last ended (sequences: like Restart)
};

enum class TweenUpdate : uint8_t { Scaled, Unscaled };
inline constexpr TweenUpdate Scaled = TweenUpdate::Scaled;
inline constexpr TweenUpdate Unscaled = TweenUpdate::Unscaled;

// Operations shared by tween and sequence handles; setters return the handle for chaining.
template <class Self>
class TweenControls {
public:
    // Alive: not killed (a completed tween with SetAutoKill(false) is still active).
    bool IsActive() const;
    // Active, not paused and not complete.
    bool IsPlaying() const;
    bool IsComplete() const;
    // Length of one loop without the delay.
    float Duration() const;
    // Seconds played, loops included, delay excluded.
    float Elapsed() const;
    int CompletedLoops() const;

    Self& SetEase(Ease ease);
    Self& SetEase(Ease ease, float overshootOrAmplitude, float period = 0);
    // A custom curve from t in [0, 1] to the eased fraction (an animation curve, say).
    Self& SetEase(std::function<float(float)> curve);
    // n loops in all (1 = play once); -1 loops forever.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);
    Self& SetDelay(float seconds);
    Self& SetUpdate(TweenUpdate update);
    Self& SetUpdate(bool unscaled) { return SetUpdate(unscaled ? Unscaled : Scaled); }
    // The key for Tween::Kill(target); tweens on a Node have their node as target already.
    Self& SetTarget(const void* target);
    // Dies silently with this node or component.
    Self& SetLink(const Node* node);
    Self& SetLink(const Component* component);
    Self& SetAutoKill(bool autoKill);
    Self& OnStart(std::function<void()> fn);
    Self& OnUpdate(std::function<void()> fn);
    Self& OnComplete(std::function<void()> fn);
    Self& OnKill(std::function<void()> fn);

    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();
    // Back to the start (delay included) and playing; works on a completed tween kept by SetAutoKill.
    void Restart();

protected:
    std::weak_ptr<detail::TweenCore> core_;
    std::shared_ptr<detail::TweenCore> Lock() const { return core_.lock(); }
    friend class Sequence;
};

class TweenHandle : public TweenControls<TweenHandle> {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<detail::TweenCore> core) { core_ = std::move(core); }
    bool operator==(const TweenHandle& o) const {
        return !core_.owner_before(o.core_) && !o.core_.owner_before(core_);
    }
};

// A timeline of tweens, intervals and callbacks. Items are laid out before it starts; adding to a
// sequence that has already started is ignored with a warning.
class Sequence : public TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<detail::TweenCore> core) { core_ = std::move(core); }
    operator TweenHandle() const { return TweenHandle(core_); }

    // At the current end.
    Sequence& Append(const TweenHandle& tween);
    // At the start time of the last tween, callback or interval added.
    Sequence& Join(const TweenHandle& tween);
    // At a given time; the sequence grows if the tween ends later than it.
    Sequence& Insert(float atSeconds, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    // Shifts everything already added later by `seconds`.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

private:
    void Add(double at, const TweenHandle& tween);
};

namespace Tween {
// Node transforms. The node is the tween's target and link.
TweenHandle Move(Node* node, Vec3 worldEnd, float duration);
TweenHandle MoveX(Node* node, float worldEnd, float duration);
TweenHandle MoveY(Node* node, float worldEnd, float duration);
TweenHandle LocalMove(Node* node, Vec3 end, float duration);
TweenHandle LocalMoveX(Node* node, float end, float duration);
TweenHandle LocalMoveY(Node* node, float end, float duration);
TweenHandle Scale(Node* node, Vec3 end, float duration);
TweenHandle Scale(Node* node, float end, float duration);
TweenHandle LocalRotate(Node* node, float endDegrees, float duration);
// Kicks the local scale by `punch` and springs back to where it started: `vibrato` swings per second
// (at least 2 in all), each smaller than the last; `elasticity` in [0, 1] is how far a swing goes
// past the start on the other side (0: never). Ends exactly on the start scale.
TweenHandle PunchScale(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);

// Any value reached through a getter and a setter; T is float, int, Vec3 or Color. Render and audio
// components build their Fade overloads on this (and SetTarget/SetLink their component). An int
// value is rounded half to even on every step.
template <class T>
TweenHandle To(std::type_identity_t<std::function<T()>> getter,
               std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration);
// A value with no owner: calls `onValue` on every step (count-ups of labels and the like).
TweenHandle Float(float from, float to, float duration, std::function<void(float)> onValue);
TweenHandle Int(int from, int to, float duration, std::function<void(int)> onValue);

// Calls `fn` once after `seconds`. Real time (unscaled) unless `unscaled` is false.
TweenHandle DelayedCall(float seconds, std::function<void()> fn, bool unscaled = true);

::platform::Sequence Sequence();

// Kills the running tweens whose target is `target` (completing them first when `complete`);
// returns how many. Tweens inside sequences are not looked at.
int Kill(const void* target, bool complete = false);
int Complete(const void* target);
int KillAll(bool complete = false);
bool IsTweening(const void* target);
}  // namespace Tween

}  // namespace platform
