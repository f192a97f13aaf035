#pragma once
// How a popup comes and goes. The base shows and hides at once; the callback runs when the
// animation has ended.
#include <functional>

#include "platform/core/Component.h"

namespace Tiny {

class SceneAnimation : public platform::Component {
public:
    virtual void Show(std::function<void()> callback) {
        if (callback) callback();
    }
    virtual void Hide(std::function<void()> callback) {
        if (callback) callback();
    }
};

}  // namespace Tiny
