/*
 * Changes values, node transforms or whole timelines over time. The factories near the end build a
 * core, hand it to the engine's TweenManager and return a handle made from a weak reference, so
 * calls on a handle do nothing once its core is gone. A core reads its start in Startup, sets the
 * state for a given time in Apply and goes back in Rewind. A sequence is a core that holds other
 * cores and moves them with Goto; it must be laid out before it starts, and its children then
 * refuse to be paused, killed or retimed through their own handles.
 */
#include "platform/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/TweenManager.h"

namespace platform {
namespace detail {
namespace {
// Slack in seconds when a sequence decides whether an item's time has come, so rounding in
// added-up times cannot hold it back a frame.
constexpr double kCallbackEpsilon = 1e-5;

template <class T>
T Mix(T a, T b, float e) {
    return a + (b - a) * e;
}
template <>
Color Mix(Color a, Color b, float e) {
    return Lerp(a, b, e);
}
template <>
int Mix(int a, int b, float e) {
    // Widened to double before subtracting, so ints far apart do not overflow, then rounded to the
    // nearest: 0 to 10 at e = 0.26 gives 2.6 and so 3, where a plain cast would give 2.
    return static_cast<int>(std::nearbyint(static_cast<double>(a) + (static_cast<double>(b) - a) * e));
}

// Each Incremental loop starts where the last one ended.
template <class T>
T Shifted(T start, T end, long loop, float e) {
    // From 10 to 15, loop 2 at e = 0.5 gives 10 + 5 * 2.5 = 22.5.
    return start + (end - start) * (static_cast<float>(loop) + e);
}
template <>
Color Shifted(Color start, Color end, long loop, float e) {
    // k passes 1 from the second loop on, so channels run beyond the end colour: 0 to 0.25 in loop
    // 2 at e = 0.5 gives 0.625.
    const float k = static_cast<float>(loop) + e;
    return {start.r + (end.r - start.r) * k, start.g + (end.g - start.g) * k, start.b + (end.b - start.b) * k,
            start.a + (end.a - start.a) * k};
}
template <>
int Shifted(int start, int end, long loop, float e) {
    const double k = static_cast<double>(loop) + e;
    return static_cast<int>(std::nearbyint(start + (static_cast<double>(end) - start) * k));
}

// Tweens one value through a getter and a setter. Either may be empty: without a setter nothing is
// written, and without a getter the value simply holds at its end.
template <class T>
class ValueCore final : public TweenCore {
public:
    ValueCore(std::function<T()> g, std::function<void(T)> s, T end)
        : getter(std::move(g)), setter(std::move(s)), endValue(end) {}

    std::function<T()> getter;
    std::function<void(T)> setter;
    T endValue;
    T startValue{};

protected:
    // Read here rather than in the constructor, so changes made to the value between creating the
    // tween and its startup count.
    void Startup() override { startValue = getter ? getter() : endValue; }
    void Rewind() override { Write(startValue); }
    void Apply(double local, long loop, bool) override {
        // A zero duration counts as finished, which also avoids dividing by zero.
        const float e = Eased(duration > 0 ? static_cast<float>(local / duration) : 1.0f);
        // Loop 0 has no shift yet, so it takes the path below and gets the exact ends.
        if (loopType == LoopType::Incremental && loop > 0)
            return Write(Shifted(startValue, endValue, loop, e));
        // Exact ends: a + (b - a) * 1 is not always b in floating point.
        if (e == 1) return Write(endValue);
        if (e == 0) return Write(startValue);
        Write(Mix(startValue, endValue, e));
    }

private:
    void Write(T v) {
        if (setter) setter(v);
    }
};

// Kicks a value away from its start and swings back with shrinking swings.
class PunchCore final : public TweenCore {
public:
    // Lays out swings that take 1, 2, 3... parts of the time, alternate in direction and shrink to
    // nothing; elasticity scales only the backward ones. A vibrato of 8 over 0.5 s gives 4 swings,
    // ending at 0.1, 0.3, 0.6 and 1 of the duration, with offsets of punch times 1, -0.75 *
    // elasticity, 0.5 and 0.
    PunchCore(Node* n, Vec3 punch, int vibrato, float elasticity, float length) : node(n) {
        elasticity = std::clamp(elasticity, 0.0f, 1.0f);
        // At least two, one out and one back to rest, however short the punch.
        const int swings = std::max(2, static_cast<int>(static_cast<float>(vibrato) * length));
        // Later swings take longer, like a spring settling; the times are normalised to the duration.
        double sum = 0;
        for (int i = 0; i < swings; ++i) sum += i + 1;
        double at = 0;
        for (int i = 0; i < swings; ++i) {
            at += (i + 1) / sum;
            Vec3 offset;
            if (i == swings - 1) {
                offset = Vec3::zero();
            } else if (i == 0) {
                offset = punch;
            } else {
                const float left = 1.0f - static_cast<float>(i) / static_cast<float>(swings);
                offset = punch * (i % 2 == 1 ? -left * elasticity : left);
            }
            // The last end is written as exactly 1, because the added-up fractions may miss it by
            // a rounding error.
            steps.push_back({i == swings - 1 ? 1.0 : at, offset});
        }
    }

    Node* node;
    struct Step {
        double end;  // fraction of the duration
        Vec3 offset;
    };
    std::vector<Step> steps;
    Vec3 startScale;

protected:
    void Startup() override { startScale = node->localScale; }
    void Rewind() override { node->localScale = startScale; }
    void Apply(double local, long, bool) override {
        const double f = duration > 0 ? local / duration : 1.0;
        if (f >= 1) {
            // Restores the stored scale itself, so no rounding from the swings stays on the node.
            node->localScale = startScale;
            return;
        }
        double from = 0;
        Vec3 prev = Vec3::zero();
        // Finds the swing that f falls in and eases within it, so the ease shapes each swing and
        // not the punch as a whole. With ends at 0.1 and 0.3, f = 0.2 lies in the second swing at
        // u = 0.5, halfway from the first offset to the second.
        for (const Step& s : steps) {
            if (f <= s.end) {
                const float u = s.end > from ? static_cast<float>((f - from) / (s.end - from)) : 1.0f;
                node->localScale = startScale + Lerp(prev, s.offset, Eased(u));
                return;
            }
            from = s.end;
            prev = s.offset;
        }
        node->localScale = startScale;
    }
};

// Calls a function once, however often it is applied; Rewind arms it again. Local time is ignored,
// so the first Apply makes the call.
class CallCore final : public TweenCore {
public:
    explicit CallCore(std::function<void()> f) : fn(std::move(f)) {}
    std::function<void()> fn;
    bool called = false;

protected:
    void Rewind() override { called = false; }
    void Apply(double, long, bool) override {
        if (called || !fn) return;
        // Set before the call, so fn cannot run twice if it causes this tween to be applied again.
        called = true;
        fn();
    }
};

}  // namespace

// A timeline of child tweens and callbacks. The items stay in the order they were added, not in
// time order, so each move walks the whole list and compares times.
class SequenceCore final : public TweenCore {
public:
    // Holds either a tween or a callback, never both or neither: Run takes an item without a
    // callback to have a tween and dereferences it.
    struct Item {
        double at = 0;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> items;
    // Where the latest item or appended interval starts; Join places its tween there.
    double lastInsert = 0;

    // Children are marked too, so their own handles stop reporting them as active.
    void MarkKilled() override {
        killed = true;
        for (auto& it : items)
            if (it.tween) it.tween->MarkKilled();
    }

protected:
    // Goes from last to first, so that of several tweens on one value the earliest writes last.
    // With one from 0 to 5 and then one from 5 to 10, the second puts back 5 and the first then
    // puts back 0.
    void Rewind() override {
        for (size_t i = items.size(); i-- > 0;) {
            Item& it = items[i];
            if (it.tween) it.tween->Reset();
            it.fired = false;
        }
        lastLoop_ = 0;
        lastLocal_ = 0;
        lastBackward_ = false;
    }

    // Plays the stretch between the previous position and the new one instead of jumping, so
    // callbacks that fall between two frames still fire.
    void Apply(double local, long loop, bool backward) override {
        // An ease on the sequence bends its time before any item sees it: halfway through 2 s, a
        // curve that returns 0.25 puts the timeline at 0.5 s.
        if (ease != Ease::Linear || curve)
            local = Eased(duration > 0 ? static_cast<float>(local / duration) : 1.0f) * duration;
        if (loop != lastLoop_) {
            if (loop > lastLoop_) {
                // Finish the loop we were in, then turn (Yoyo) or start over.
                const double loopEnd = lastBackward_ ? 0 : duration;
                Run(lastLocal_, loopEnd);
                // A callback in the stretch just played may have killed the sequence.
                if (killed) return;
                if (loopType == LoopType::Yoyo) {
                    // Children keep their state at the turn. After a forward loop this is the full
                    // duration, so the next Run goes backward from there.
                    lastLocal_ = loopEnd;
                } else {
                    Rewind();
                    lastLocal_ = 0;
                }
            } else {
                // An earlier loop is played again from time zero, not reached by running backward.
                Rewind();
            }
            // Set after Rewind, which clears both fields.
            lastLoop_ = loop;
            lastBackward_ = backward;
        }
        Run(lastLocal_, local);
        lastLocal_ = local;
    }

private:
    // Moves the timeline from `from` to `to`: forward in insertion order, backward in reverse, so
    // tweens on the same value hand over in the order they were laid out.
    void Run(double from, double to) {
        if (to >= from) {
            // killed is tested before each item, since a callback or setter may kill the sequence
            // part-way.
            for (size_t i = 0; i < items.size() && !killed; ++i) {
                Item& it = items[i];
                if (it.callback) {
                    if (!it.fired && to >= it.at - kCallbackEpsilon) {
                        it.fired = true;
                        it.callback();
                    }
                    continue;
                }
                TweenCore& t = *it.tween;
                const double c = to - it.at;
                if (c < -kCallbackEpsilon) continue;  // not reached yet
                // Held within the child's length, so a child passed over in one long frame still
                // reaches its final state: at 1 s and 0.5 s long, a move to 3 s gives c = 2 and a
                // target of 0.5.
                const double target = std::min(std::max(c, 0.0), t.TotalDuration());
                // Going to the same time again would make a finished child overwrite a later tween
                // on the same value.
                if (t.started && t.elapsed == target) continue;
                t.Goto(target);
            }
        } else {
            for (size_t i = items.size(); i-- > 0 && !killed;) {
                Item& it = items[i];
                if (it.callback) {
                    // Passing a callback on the way back fires it again and clears the mark, so
                    // under Yoyo it is called in both directions.
                    if (it.fired && to <= it.at + kCallbackEpsilon) {
                        it.fired = false;
                        it.callback();
                    }
                    continue;
                }
                TweenCore& t = *it.tween;
                const double target = std::clamp(to - it.at, 0.0, t.TotalDuration());
                // A child that never started has nothing to undo, and one already at its target
                // must not write over an earlier tween on the same value.
                if (!t.started || t.elapsed == target) continue;
                t.Goto(target);
            }
        }
    }

    // Where the previous Apply left off: the loop, the eased position in it and that loop's
    // direction.
    long lastLoop_ = 0;
    double lastLocal_ = 0;
    bool lastBackward_ = false;
};

}  // namespace detail

// ---- handles

namespace {
// For calls that would clash with the sequence driving the tween, whose layout was worked out from
// the child's length when it was added.
void WarnNested(const char* what) {
    Log::Warning(std::string("Tween ") + what + " ignored: the tween is inside a sequence");
}
}  // namespace

template <class Self>
bool TweenControls<Self>::IsActive() const {
    auto c = Lock();
    return c && !c->killed;
}
template <class Self>
bool TweenControls<Self>::IsPlaying() const {
    auto c = Lock();
    return c && !c->killed && !c->paused && !c->complete;
}
template <class Self>
bool TweenControls<Self>::IsComplete() const {
    auto c = Lock();
    return c && c->complete;
}
template <class Self>
float TweenControls<Self>::Duration() const {
    auto c = Lock();
    return c ? static_cast<float>(c->duration) : 0.0f;
}
template <class Self>
float TweenControls<Self>::Elapsed() const {
    auto c = Lock();
    // elapsed includes the delay, so it is taken off; while the tween still waits the result is 0,
    // as with a delay of 1 and an elapsed time of 0.4.
    return c ? static_cast<float>(std::max(0.0, c->elapsed - c->delay)) : 0.0f;
}
template <class Self>
int TweenControls<Self>::CompletedLoops() const {
    auto c = Lock();
    return c ? c->completedLoops : 0;
}

// The setters return the handle even when its tween is gone, so chained calls need no checks.
template <class Self>
Self& TweenControls<Self>::SetEase(Ease ease) {
    if (auto c = Lock()) {
        c->ease = ease;
        // A sequence bends its time for as long as a curve is set, even with a Linear ease, so the
        // old curve has to go.
        c->curve = nullptr;
        c->customEaseParams = false;
    }
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    if (auto c = Lock()) {
        c->ease = ease;
        c->curve = nullptr;
        c->customEaseParams = true;
        c->overshootOrAmplitude = overshootOrAmplitude;
        c->period = period;
    }
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::SetEase(std::function<float(float)> curve) {
    if (auto c = Lock()) c->curve = std::move(curve);
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::SetLoops(int loops, LoopType type) {
    if (auto c = Lock(); c && !c->killed) {
        if (c->nested) {
            WarnNested("SetLoops");
        } else {
            // A negative count means endless and is stored as -1; 0 becomes 1, so the tween plays
            // at least once.
            c->loops = loops < 0 ? -1 : std::max(loops, 1);
            c->loopType = type;
        }
    }
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::SetDelay(float seconds) {
    if (auto c = Lock(); c && !c->killed) {
        if (c->nested)
            WarnNested("SetDelay");
        else
            c->delay = std::max(0.0f, seconds);
    }
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::SetUpdate(TweenUpdate update) {
    if (auto c = Lock()) c->unscaled = update == TweenUpdate::Unscaled;
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::SetTarget(const void* target) {
    if (auto c = Lock()) c->target = target;
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::SetLink(const Node* node) {
    if (auto c = Lock(); c && !c->killed && !c->nested && node) c->manager->AddLink(*c, node);
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::SetLink(const Component* component) {
    if (auto c = Lock(); c && !c->killed && !c->nested && component) c->manager->AddLink(*c, component);
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::SetAutoKill(bool autoKill) {
    if (auto c = Lock()) c->autoKill = autoKill;
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::OnStart(std::function<void()> fn) {
    if (auto c = Lock()) c->onStart = std::move(fn);
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::OnUpdate(std::function<void()> fn) {
    if (auto c = Lock()) c->onUpdate = std::move(fn);
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::OnComplete(std::function<void()> fn) {
    if (auto c = Lock()) c->onComplete = std::move(fn);
    return static_cast<Self&>(*this);
}
template <class Self>
Self& TweenControls<Self>::OnKill(std::function<void()> fn) {
    if (auto c = Lock()) c->onKill = std::move(fn);
    return static_cast<Self&>(*this);
}

template <class Self>
void TweenControls<Self>::Kill(bool complete) {
    // This shared reference lasts until return, so the core stays alive here even if the manager
    // lets go of it.
    auto c = Lock();
    if (!c || c->killed) return;
    if (c->nested) return WarnNested("Kill");
    c->manager->Kill(*c, complete);
}
template <class Self>
void TweenControls<Self>::Complete() {
    auto c = Lock();
    if (!c || c->killed) return;
    if (c->nested) return WarnNested("Complete");
    c->manager->Complete(*c);
}
template <class Self>
void TweenControls<Self>::Pause() {
    auto c = Lock();
    if (!c || c->killed) return;
    if (c->nested) return WarnNested("Pause");
    c->paused = true;
}
template <class Self>
void TweenControls<Self>::Play() {
    auto c = Lock();
    if (!c || c->killed) return;
    if (c->nested) return WarnNested("Play");
    c->paused = false;
}
template <class Self>
void TweenControls<Self>::Restart() {
    auto c = Lock();
    if (!c || c->killed) return;
    if (c->nested) return WarnNested("Restart");
    c->Reset();
    // Restarting also resumes a paused tween.
    c->paused = false;
}

// The member bodies are in this file, so code elsewhere can link to them only through these
// instantiations.
template class TweenControls<TweenHandle>;
template class TweenControls<Sequence>;

// ---- sequences

void Sequence::Add(double at, const TweenHandle& tween) {
    // The cast relies on Sequence handles being made around a SequenceCore, as Tween::Sequence()
    // does.
    auto seq = std::static_pointer_cast<detail::SequenceCore>(Lock());
    if (!seq || seq->killed) return;
    auto child = tween.Lock();
    const char* problem = nullptr;
    // The null test comes first because the later ones read the child. Refusing to add to a nested
    // sequence also keeps two sequences from holding each other.
    if (!child || child->killed)
        problem = "the tween is no longer active";
    else if (child == seq)
        problem = "a sequence cannot hold itself";
    else if (seq->started || seq->nested)
        problem = "the sequence has already started or is itself inside a sequence";
    else if (child->nested)
        problem = "the tween is already inside a sequence";
    else if (child->started)
        problem = "the tween has already started";
    if (problem) {
        Log::Warning(std::string("Sequence: add ignored, ") + problem);
        return;
    }
    // Has to come before TotalDuration is read, since the layout needs a finite length.
    if (child->loops < 0) {
        Log::Warning("Sequence: a tween with infinite loops plays once inside a sequence");
        child->loops = 1;
    }
    at = std::max(at, 0.0);
    seq->items.push_back({at, child, nullptr, false});
    // Grows only when the child ends later than everything so far: 1 s placed at 0.5 leaves a 2 s
    // sequence at 2.
    seq->duration = std::max(seq->duration, at + child->TotalDuration());
    seq->lastInsert = at;
    seq->manager->Adopt(*seq, *child);
}

Sequence& Sequence::Append(const TweenHandle& tween) {
    if (auto seq = std::static_pointer_cast<detail::SequenceCore>(Lock())) Add(seq->duration, tween);
    return *this;
}

// Starts together with the latest item. lastInsert stays the same, so several joins in a row all
// share one start.
Sequence& Sequence::Join(const TweenHandle& tween) {
    if (auto seq = std::static_pointer_cast<detail::SequenceCore>(Lock())) Add(seq->lastInsert, tween);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenHandle& tween) {
    Add(atSeconds, tween);
    return *this;
}

namespace {
// Intervals and callbacks alter the timeline as tweens do, so they follow the same rule as Add: no
// changes once started or nested. A dead sequence is passed over without a warning.
bool CanLayOut(const std::shared_ptr<detail::SequenceCore>& seq) {
    if (!seq || seq->killed) return false;
    if (seq->started || seq->nested) {
        Log::Warning(
            "Sequence: add ignored, the sequence has already started or is itself inside a sequence");
        return false;
    }
    return true;
}
}  // namespace

Sequence& Sequence::AppendInterval(float seconds) {
    auto seq = std::static_pointer_cast<detail::SequenceCore>(Lock());
    if (!CanLayOut(seq)) return *this;
    // Points at the start of the gap, so a Join after this runs during the gap: with 2 s laid out
    // and an interval of 1, it starts at 2, not 3.
    seq->lastInsert = seq->duration;
    seq->duration += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    auto seq = std::static_pointer_cast<detail::SequenceCore>(Lock());
    if (!CanLayOut(seq)) return *this;
    const double s = std::max(0.0f, seconds);
    // Items at 0 and 1 with an interval of 0.5 move to 0.5 and 1.5; a Join right after starts at
    // 0, alongside the gap.
    for (auto& it : seq->items) it.at += s;
    seq->duration += s;
    seq->lastInsert = 0;
    return *this;
}

// A callback takes no time, so the next Append starts at the same moment but runs after it, being
// later in the list.
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (auto seq = std::static_pointer_cast<detail::SequenceCore>(Lock()))
        InsertCallback(static_cast<float>(seq->duration), std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    auto seq = std::static_pointer_cast<detail::SequenceCore>(Lock());
    if (!CanLayOut(seq) || !fn) return *this;
    const double at = std::max(0.0f, atSeconds);
    seq->items.push_back({at, nullptr, std::move(fn), false});
    seq->duration = std::max(seq->duration, at);
    seq->lastInsert = at;
    return *this;
}

// ---- factories

namespace Tween {
namespace {
TweenManager* ManagerOf(Engine* engine) {
    if (!engine) {
        Log::Error("Tween made with no live engine");
        return nullptr;
    }
    return &engine->GetSystem<TweenManager>();
}

// Without a manager the core is dropped and the handle comes back empty.
template <class Core>
TweenHandle Start(TweenManager* m, std::shared_ptr<Core> core, float duration) {
    if (!m) return {};
    core->duration = std::max(0.0f, duration);
    // Taken before the move below empties core.
    std::weak_ptr<detail::TweenCore> weak = core;
    m->Add(std::move(core));
    return TweenHandle(weak);
}

template <class T>
TweenHandle OnNode(Node* node, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    if (!node || node->destroyed()) {
        Log::Warning("Tween on a missing or destroyed node ignored");
        return {};
    }
    TweenManager* m = ManagerOf(node->engine());
    auto core = std::make_shared<detail::ValueCore<T>>(std::move(get), std::move(set), end);
    // Kept because core is moved into Start. Without a manager the object is already freed by the
    // time Start returns, so raw may be used only when m is set.
    auto* raw = core.get();
    TweenHandle h = Start(m, std::move(core), duration);
    if (m) {
        // The target lets Tween::Kill(node) and its like find the tween; the link ties it to the
        // node that the getter and setter hold by raw pointer.
        raw->target = node;
        m->AddLink(*raw, node);
    }
    return h;
}
}  // namespace

TweenHandle Move(Node* n, Vec3 end, float duration) {
    return OnNode<Vec3>(
        n, [n] { return n->position(); }, [n](Vec3 v) { n->SetPosition(v); }, end, duration);
}
TweenHandle MoveX(Node* n, float end, float duration) {
    return OnNode<float>(
        n, [n] { return n->position().x; },
        [n](float v) {
            // The position is read afresh for each write, so y and z stay as a parallel MoveY or
            // other code left them.
            Vec3 p = n->position();
            p.x = v;
            n->SetPosition(p);
        },
        end, duration);
}
TweenHandle MoveY(Node* n, float end, float duration) {
    return OnNode<float>(
        n, [n] { return n->position().y; },
        [n](float v) {
            Vec3 p = n->position();
            p.y = v;
            n->SetPosition(p);
        },
        end, duration);
}
TweenHandle LocalMove(Node* n, Vec3 end, float duration) {
    return OnNode<Vec3>(
        n, [n] { return n->localPosition; }, [n](Vec3 v) { n->localPosition = v; }, end, duration);
}
TweenHandle LocalMoveX(Node* n, float end, float duration) {
    return OnNode<float>(
        n, [n] { return n->localPosition.x; }, [n](float v) { n->localPosition.x = v; }, end, duration);
}
TweenHandle LocalMoveY(Node* n, float end, float duration) {
    return OnNode<float>(
        n, [n] { return n->localPosition.y; }, [n](float v) { n->localPosition.y = v; }, end, duration);
}
TweenHandle Scale(Node* n, Vec3 end, float duration) {
    return OnNode<Vec3>(
        n, [n] { return n->localScale; }, [n](Vec3 v) { n->localScale = v; }, end, duration);
}
TweenHandle Scale(Node* n, float end, float duration) { return Scale(n, Vec3{end, end, end}, duration); }
// The angle is mixed as a plain number: a linear tween from 350 to 10 passes 180 halfway instead
// of wrapping round.
TweenHandle LocalRotate(Node* n, float end, float duration) {
    return OnNode<float>(
        n, [n] { return n->localRotation; }, [n](float v) { n->localRotation = v; }, end, duration);
}

TweenHandle PunchScale(Node* n, Vec3 punch, float duration, int vibrato, float elasticity) {
    if (!n || n->destroyed()) {
        Log::Warning("Tween on a missing or destroyed node ignored");
        return {};
    }
    TweenManager* m = ManagerOf(n->engine());
    // Start clamps the duration too, but the constructor already needs it to count the swings.
    auto core = std::make_shared<detail::PunchCore>(n, punch, vibrato, elasticity, std::max(0.0f, duration));
    auto* raw = core.get();
    TweenHandle h = Start(m, std::move(core), duration);
    if (m) {
        raw->target = n;
        m->AddLink(*raw, n);
    }
    return h;
}

// type_identity_t keeps the functions out of type deduction, so lambdas convert to std::function.
// No target or link is set here: callers whose functions capture a node tie the tween to it with
// SetLink.
template <class T>
TweenHandle To(std::type_identity_t<std::function<T()>> getter,
               std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
    return Start(ManagerOf(Engine::Current()),
                 std::make_shared<detail::ValueCore<T>>(std::move(getter), std::move(setter), endValue),
                 duration);
}
// To is defined in this file, so these are the value types other files can tween.
template TweenHandle To<float>(std::function<float()>, std::function<void(float)>, float, float);
template TweenHandle To<int>(std::function<int()>, std::function<void(int)>, int, float);
template TweenHandle To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3, float);
template TweenHandle To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);

TweenHandle Float(float from, float to, float duration, std::function<void(float)> onValue) {
    // The getter returns a constant, so the start is fixed now and not read from anything at
    // startup.
    return To<float>([from] { return from; }, std::move(onValue), to, duration);
}
TweenHandle Int(int from, int to, float duration, std::function<void(int)> onValue) {
    return To<int>([from] { return from; }, std::move(onValue), to, duration);
}

// The tween itself has zero length; the whole wait is its delay.
TweenHandle DelayedCall(float seconds, std::function<void()> fn, bool unscaled) {
    TweenHandle h = Start(ManagerOf(Engine::Current()), std::make_shared<detail::CallCore>(std::move(fn)), 0);
    return h.SetDelay(seconds).SetUpdate(unscaled);
}

::platform::Sequence Sequence() {
    TweenManager* m = ManagerOf(Engine::Current());
    if (!m) return {};
    auto core = std::make_shared<detail::SequenceCore>();
    std::weak_ptr<detail::TweenCore> weak = core;
    m->Add(std::move(core));
    return ::platform::Sequence(weak).SetEase(Ease::Linear);  // its tweens carry their own eases
}

// With no live engine, this and the three functions below quietly report nothing done, whereas
// making a tween logs an error.
int Kill(const void* target, bool complete) {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<TweenManager>().KillTarget(target, complete) : 0;
}
int Complete(const void* target) {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<TweenManager>().CompleteTarget(target) : 0;
}
int KillAll(bool complete) {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<TweenManager>().KillAll(complete) : 0;
}
bool IsTweening(const void* target) {
    Engine* e = Engine::Current();
    return e && e->GetSystem<TweenManager>().IsTweening(target);
}
}  // namespace Tween

}  // namespace platform
