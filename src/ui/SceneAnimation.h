#pragma once
// How a popup comes and goes. The base shows and hides at once; the callback runs when the
// animation has ended.
#include <functional>

#include "platform/core/Component.h"

namespace platform {
class CanvasGroup;
}

namespace Tiny {

class SceneAnimation : public platform::Component {
public:
    virtual void Show(std::function<void()> callback) {
        if (callback) callback();
    }
    virtual void Hide(std::function<void()> callback) {
        if (callback) callback();
    }

protected:
    // Fades a group (a popup's dimming background) from one opacity to another in real time,
    // replacing any fade it had; nothing without a group.
    static void FadeGroup(platform::CanvasGroup* group, float from, float to, float seconds);
};

}  // namespace Tiny
