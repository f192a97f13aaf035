/*
 * Drives the scene's components, systems and coroutines from one Frame call and tears them down
 * again. Components sit in a flat registry whose freed slots become null, so index loops keep
 * their place while callbacks destroy things. Queued destroys wait for FlushDestroys after the
 * late phases, which also compacts the registry and drops finished routines. Coroutines start at
 * once in StartRoutine, and RunRoutines resumes them when their wait is over. Callbacks can call
 * back into the engine, so marks such as started_, destroyed_ and running are set before the call
 * they guard.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Log.h"

namespace platform {
namespace {
Engine* g_current = nullptr;
// Seconds of slack for rounding. Five steps of 0.02 taken from a 0.1 wait may leave a tiny
// positive rest, which must not cost a sixth frame.
constexpr double kWaitEpsilon = 1e-6;
}  // namespace

// Engines nest: the one that was current is remembered here and put back by the destructor. The
// Time values are static, so making an engine resets them for the one it covers as well.
Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
    previous_ = g_current;
    g_current = this;
    Time::deltaTime = Time::unscaledDeltaTime = Time::smoothDeltaTime = 0;
    Time::timeScale = 1;
    Time::time = Time::unscaledTime = Time::realtimeSinceStartup = 0;
    Time::frameCount = 0;
    root_ = std::unique_ptr<Node>(new Node("<root>", this));
}

// Nodes go first, while the systems are still registered and can hear about it. Owned systems are
// unregistered before they are freed, so systems_ keeps no pointer to them.
Engine::~Engine() {
    while (root_->childCount() > 0) DestroyNodeNow(root_->GetChild(root_->childCount() - 1));
    for (auto& r : routines_)
        if (r->root) r->root.destroy();
    routines_.clear();
    for (auto it = owned_.begin(); it != owned_.end(); ++it) RemoveSystem(it->second.get());
    owned_.clear();
    g_current = previous_;
}

Engine* Engine::Current() { return g_current; }

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems_, system); }

void Engine::Register(Component* c) {
    c->registryIndex_ = components_.size();
    components_.push_back(c);
}

// Nulls the slot instead of erasing it, because Frame may be walking components_ by index and
// every other registryIndex_ must stay right. A repeated call no longer finds c in its slot, so
// nullSlots_ is not counted twice.
void Engine::Unregister(Component* c) {
    if (c->registryIndex_ < components_.size() && components_[c->registryIndex_] == c) {
        components_[c->registryIndex_] = nullptr;
        ++nullSlots_;
    }
}

void Engine::NoteStartPending(Component* c) {
    if (!c->started_) startsPending_ = true;
}

void Engine::UpdateTime() {
    const double now = clock_->Now();
    double dt = now - lastNow_;
    lastNow_ = now;
    // A clock that steps back counts as no time passed. The cap below makes a long stall count as
    // maximumDeltaTime, while realtimeSinceStartup still follows the clock itself.
    if (dt < 0) dt = 0;
    const float unscaled = std::min(static_cast<float>(dt), Time::maximumDeltaTime);
    Time::unscaledDeltaTime = unscaled;
    Time::deltaTime = unscaled * Time::timeScale;
    // A running average seeded by the first frame: a previous 0.016 and a new delta of 0.026 give
    // 0.0128 + 0.0052 = 0.018.
    Time::smoothDeltaTime =
        Time::frameCount == 0 ? Time::deltaTime : Time::smoothDeltaTime * 0.8f + Time::deltaTime * 0.2f;
    Time::time += Time::deltaTime;
    Time::unscaledTime += unscaled;
    Time::realtimeSinceStartup = static_cast<float>(now);
    ++Time::frameCount;
}

void Engine::Frame() {
    assert(!inFrame_);
    inFrame_ = true;
    Engine* outer = g_current;
    g_current = this;
    UpdateTime();

    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EarlyUpdate();

    // Taken once, so a component registered after this point waits for the next frame to get its
    // Start and updates.
    const size_t n = components_.size();
    if (startsPending_) {
        // Cleared before the loop, so that a component enabled by another one's Start can set it
        // again and be found next frame if the loop has already passed it.
        startsPending_ = false;
        for (size_t i = 0; i < n; ++i) {
            Component* c = components_[i];
            if (c && c->enabledNow_ && !c->started_) {
                c->started_ = true;
                c->Start();
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->enabledNow_ && c->started_) c->Update();
    }
    RunRoutines(false);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PreLateUpdate();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->enabledNow_ && c->started_) c->LateUpdate();
    }
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PostLateUpdate();
    RunRoutines(true);
    FlushDestroys();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();

    inFrame_ = false;
    // Comes after the destroys, so removed components are not told, and before g_current is
    // restored, so pause handlers still see this engine as Current().
    if (quit_) PauseForQuit();
    g_current = outer;
}

void Engine::Quit() {
    quit_ = true;
    if (!inFrame_) PauseForQuit();
}

// quitPaused_ limits this to one announcement however often Quit is called. An app that is already
// paused is not told a second time.
void Engine::PauseForQuit() {
    if (quitPaused_) return;
    quitPaused_ = true;
    if (!paused_) SetApplicationPaused(true);
}

void Engine::RunFrames(int n) {
    for (int i = 0; i < n && !quit_; ++i) Frame();
}

// Progress is measured by lastNow_, which only frames move, so the clock has to advance between
// frames or only Quit ends the loop.
void Engine::RunSeconds(float seconds) {
    const double end = lastNow_ + seconds - kWaitEpsilon;
    while (lastNow_ < end && !quit_) Frame();
}

void Engine::SetApplicationPaused(bool paused) {
    paused_ = paused;
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->awoken_ && !c->destroyed_) c->OnApplicationPause(paused);
}

void Engine::QueueDestroy(Node* n) {
    if (std::find(destroyNodes_.begin(), destroyNodes_.end(), n) == destroyNodes_.end())
        destroyNodes_.push_back(n);
}

void Engine::QueueDestroy(Component* c) {
    if (std::find(destroyComponents_.begin(), destroyComponents_.end(), c) == destroyComponents_.end())
        destroyComponents_.push_back(c);
}

void Engine::FlushDestroys() {
    // A destroy may queue more destroys: loop until settled.
    while (!destroyNodes_.empty() || !destroyComponents_.empty()) {
        // Moved to locals because OnDisable and OnDestroy can queue more while these lists are
        // walked. The new entries wait for the next round.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        auto nodes = std::move(destroyNodes_);
        destroyNodes_.clear();
        // Components of nodes that are going anyway are handled with their node.
        for (Component* c : comps) {
            bool nodeGoing = false;
            for (Node* p = c->node_; p; p = p->parent_)
                if (std::find(nodes.begin(), nodes.end(), p) != nodes.end()) nodeGoing = true;
            if (!nodeGoing && !c->destroyed_) DestroyComponentNow(c);
        }
        // Drop nodes whose ancestor is also queued, so each subtree is freed once.
        std::vector<Node*> tops;
        for (Node* n : nodes) {
            bool covered = false;
            for (Node* p = n->parent_; p && !covered; p = p->parent_)
                covered = std::find(nodes.begin(), nodes.end(), p) != nodes.end();
            if (!covered) tops.push_back(n);
        }
        for (Node* n : tops) DestroyNodeNow(n);
    }
    // Compacts once more than 64 slots and over a quarter of them are null: of 300 slots, 70 nulls
    // stay (280 < 300) but 80 go (320 > 300). Survivors keep their order and so their update
    // order. The frame's loops over components_ have ended by now, so slots may move.
    if (nullSlots_ > 64 && nullSlots_ * 4 > components_.size()) {
        size_t w = 0;
        for (Component* c : components_)
            if (c) {
                c->registryIndex_ = w;
                components_[w++] = c;
            }
        components_.resize(w);
        nullSlots_ = 0;
    }
    std::erase_if(routines_, [](const std::unique_ptr<Routine>& r) {
        if (!r->finished || r->running) return false;
        if (r->root) r->root.destroy();
        return true;
    });
}

// destroyed_ is set first so that a callback destroying c again returns at once. c is also taken
// out of the queue, since its own callbacks may have put it there and a later round would read
// freed memory. The node owns c, so the final erase frees it.
void Engine::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    c->destroyed_ = true;
    if (c->enabledNow_) {
        c->enabledNow_ = false;
        c->OnDisable();
    }
    StopRoutinesOf(c);
    if (c->awoken_) c->OnDestroy();
    Unregister(c);
    std::erase(destroyComponents_, c);
    NotifyDestroyed(c);
    auto& list = c->node_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

// Works in passes over the whole subtree, so enabled components get OnDisable before the first
// OnDestroy of this call. The subtree is detached, and with that freed, only after the systems
// have dropped their pointers.
void Engine::DestroyNodeNow(Node* n) {
    if (n->destroyed_) return;
    // Mark the whole subtree first, then disable, then destroy, then free.
    std::vector<Node*> subtree{n};
    // Indexed because push_back grows the list while it is walked. Parents land ahead of their
    // children.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (auto& ch : subtree[i]->children_) subtree.push_back(ch.get());
    for (Node* s : subtree) {
        s->destroyed_ = true;
        std::erase(destroyNodes_, s);
    }
    for (Node* s : subtree)
        for (size_t i = 0; i < s->components_.size(); ++i) {
            Component* c = s->components_[i].get();
            if (c->enabledNow_) {
                c->enabledNow_ = false;
                StopRoutinesOf(c);
                c->OnDisable();
            }
        }
    for (Node* s : subtree)
        for (size_t i = 0; i < s->components_.size(); ++i) {
            Component* c = s->components_[i].get();
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            // Catches routines of components that were already disabled and those started by an
            // OnDisable in the pass above.
            StopRoutinesOf(c);
            if (c->awoken_) c->OnDestroy();
            Unregister(c);
            std::erase(destroyComponents_, c);
        }
    for (Node* s : subtree) {
        for (auto& c : s->components_) NotifyDestroyed(c.get());
        NotifyDestroyed(s);
    }
    if (n->parent_) n->DetachFromParent();  // frees the subtree
}

void Engine::NotifyDestroyed(Node* n) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnNodeDestroyed(n);
}

void Engine::NotifyDestroyed(Component* c) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnComponentDestroyed(c);
}

// ---- coroutines

Coroutine Engine::StartRoutine(Component* owner, Task task) {
    if (!task.valid()) return {};
    auto r = std::make_unique<Routine>();
    r->id = nextRoutineId_++;
    r->owner = owner;
    r->root = task.Release();
    r->root.promise().routine = r.get();
    r->resumeAt = r->root;
    Routine& ref = *r;
    routines_.push_back(std::move(r));
    // The body runs right here up to its first wait. It is already listed, so it can be stopped by
    // id, and ref names the heap object, which stays put when the body starts another routine and
    // routines_ grows.
    ResumeRoutine(ref);
    return Coroutine{ref.id};
}

void Engine::ResumeRoutine(Routine& r) {
    // If the resumed code sets no new wait, None keeps RunRoutines from picking this routine
    // again.
    r.wait = WaitKind::None;
    r.running = true;
    r.resumeAt.resume();
    r.running = false;
    // A coroutine cannot destroy the frame it is executing in, so StopRoutine only marks a running
    // one and the cleanup happens here.
    if (r.stopped) r.finished = true;
    if (r.finished && r.root) {
        r.root.destroy();
        r.root = {};
    }
}

// The entry itself stays in routines_ until FlushDestroys, so loops over the list can call this.
void Engine::StopRoutine(uint64_t id) {
    for (auto& r : routines_)
        if (r->id == id && !r->finished) {
            r->stopped = true;
            if (!r->running) {
                r->finished = true;
                if (r->root) r->root.destroy();
                r->root = {};
            }
        }
}

void Engine::StopRoutinesOf(Component* owner) {
    for (auto& r : routines_)
        if (r->owner == owner && !r->finished) StopRoutine(r->id);
}

void Engine::RunRoutines(bool endOfFrame) {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine& r = *routines_[i];
        if (r.finished || r.running) continue;
        bool resume = false;
        // End-of-frame waits skip the waitFrame test, so one begun earlier in this frame still
        // resumes in it. The others need a later frame: with waitFrame 7, the countdown begins in
        // frame 8.
        if (endOfFrame) {
            resume = r.wait == WaitKind::EndOfFrame;
        } else if (r.waitFrame < Time::frameCount) {
            switch (r.wait) {
                case WaitKind::NextFrame:
                    resume = true;
                    break;
                case WaitKind::Seconds:
                    r.seconds -= Time::deltaTime;
                    resume = r.seconds <= kWaitEpsilon;
                    break;
                case WaitKind::SecondsRealtime:
                    r.seconds -= Time::unscaledDeltaTime;
                    resume = r.seconds <= kWaitEpsilon;
                    break;
                case WaitKind::Until:
                    resume = !r.until || r.until();
                    break;
                default:
                    break;
            }
        }
        if (resume) ResumeRoutine(r);
    }
}

}  // namespace platform
