#pragma once
// Behaviour attached to a Node. The engine calls the lifecycle in this order: Awake (once, when the
// node is first active), OnEnable, Start (once, before the first Update), Update and LateUpdate every
// frame while active and enabled, OnDisable, OnDestroy (only if Awake ran).
#include <cstddef>
#include <string>

#include "platform/core/Coroutine.h"

namespace platform {

class Node;
class Engine;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* node() const { return node_; }
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    template <class T>
    T* GetComponent() const;  // defined in Node.h

    // Runs the task now up to its first wait; it then goes on once per frame. It stops when the
    // component is destroyed or its node becomes inactive.
    Coroutine StartCoroutine(Task task);
    void StopCoroutine(Coroutine routine);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }

private:
    friend class Node;
    friend class Engine;
    friend void Destroy(Component*);

    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledNow_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool destroyed_ = false;
    size_t registryIndex_ = 0;
};

}  // namespace platform
