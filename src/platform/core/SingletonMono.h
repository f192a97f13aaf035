#pragma once
// Base of components of which one instance lives: the first becomes `instance` and keeps its node
// across scene loads; a later one destroys its own node at once and stays idle until it is freed.
// A service whose later copies must stay where they are overrides OnSecondInstance (to log, say).
// A derived Awake calls SingletonMono::Awake() first and returns when !IsTheInstance(); a derived
// OnDestroy ends with SingletonMono::OnDestroy().
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace platform {

template <class T>
class SingletonMono : public Component {
public:
    static inline T* instance = nullptr;
    static T* Instance() { return instance; }

    // False on a second instance: its Awake should return at once.
    bool IsTheInstance() const { return instance == static_cast<const T*>(this); }

    void Awake() override {
        if (instance && instance != static_cast<T*>(this)) {
            OnSecondInstance();
            return;
        }
        instance = static_cast<T*>(this);
        node()->KeepAcrossScenes();
    }

    void OnDestroy() override {
        if (instance == static_cast<T*>(this)) instance = nullptr;
    }

protected:
    // Called in the Awake of an instance that came second.
    virtual void OnSecondInstance() { Destroy(node()); }
};

}  // namespace platform
