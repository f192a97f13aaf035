#pragma once
// Base of components of which one instance lives: the first becomes `instance` and keeps its node
// across scene loads; a later one destroys its own node at once and stays idle until it is freed.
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
            Destroy(node());
            return;
        }
        instance = static_cast<T*>(this);
        node()->KeepAcrossScenes();
    }

    void OnDestroy() override {
        if (instance == static_cast<T*>(this)) instance = nullptr;
    }
};

}  // namespace platform
