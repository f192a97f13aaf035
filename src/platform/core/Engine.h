#pragma once
// Owns the scene and runs one frame at a time. The host calls Frame() once per display frame (SDL's
// loop, the browser's main loop, or a plain loop when headless); tests use RunFrames/RunSeconds with
// the fixed-step clock.
//
// A frame: time → systems' EarlyUpdate (input, web requests) → Start of new components → Update →
// coroutines → systems' PreLateUpdate (tweens) → LateUpdate → systems' PostLateUpdate (audio) →
// end-of-frame coroutines → deferred destroys → systems' Render.
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"

namespace platform {

// A piece of the engine that takes part in every frame (input, tweens, audio, web, render).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void EarlyUpdate() {}
    virtual void PreLateUpdate() {}
    virtual void PostLateUpdate() {}
    virtual void Render() {}
    // A node or component is being destroyed: its OnDestroy has run and it is freed right after.
    // Systems drop every pointer they keep to it (tweens on a node die with it).
    virtual void OnNodeDestroyed(Node* node) { (void)node; }
    virtual void OnComponentDestroyed(Component* component) { (void)component; }
};

class Engine {
public:
    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<FixedStepClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine (the last one made and not yet destroyed).
    static Engine* Current();

    Node* root() const { return root_.get(); }
    Clock& clock() { return *clock_; }

    void Frame();
    void RunFrames(int n);
    // Runs frames until the clock has advanced by at least `seconds`.
    void RunSeconds(float seconds);

    // Tells every component the app went to the background (true) or came back (false).
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }

    int targetFrameRate = 60;
    // Ends the run: the host's loop stops once quitRequested(). Quitting counts as going to the
    // background (OnApplicationPause(true), so the game saves), at the end of the current frame or
    // at once outside one.
    void Quit();
    bool quitRequested() const { return quit_; }

    // Systems added by the host; they must outlive their registration.
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    // A system owned by the engine, made on first use (tweens, resources, ...).
    template <class T>
    T& GetSystem() {
        auto& slot = owned_[std::type_index(typeid(T))];
        if (!slot) {
            slot = std::make_unique<T>();
            AddSystem(slot.get());
        }
        return static_cast<T&>(*slot);
    }

private:
    friend class Node;
    friend class Component;
    friend void Destroy(Node*);
    friend void Destroy(Component*);
    friend void DestroyImmediate(Node*);

    void Register(Component* c);
    void Unregister(Component* c);
    void NoteStartPending(Component* c);
    void DestroyNodeNow(Node* n);
    void DestroyComponentNow(Component* c);
    void QueueDestroy(Node* n);
    void QueueDestroy(Component* c);
    void FlushDestroys();
    void PauseForQuit();
    void UpdateTime();
    void NotifyDestroyed(Node* n);
    void NotifyDestroyed(Component* c);

    // Coroutines
    Coroutine StartRoutine(Component* owner, Task task);
    void StopRoutine(uint64_t id);
    void StopRoutinesOf(Component* owner);
    void RunRoutines(bool endOfFrame);
    void ResumeRoutine(Routine& r);

    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Node> root_;
    std::vector<Component*> components_;
    // Some component was enabled before its Start ran; a flag, not a count, so a component leaving
    // without starting can never hide another one's Start.
    bool startsPending_ = false;
    size_t nullSlots_ = 0;
    std::vector<Node*> destroyNodes_;
    std::vector<Component*> destroyComponents_;
    std::vector<std::unique_ptr<Routine>> routines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<EngineSystem*> systems_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> owned_;
    double lastNow_ = 0;
    bool firstFrame_ = true;
    bool paused_ = false;
    bool quit_ = false;
    bool quitPaused_ = false;  // the pause that quitting brings has been announced
    bool inFrame_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace platform
