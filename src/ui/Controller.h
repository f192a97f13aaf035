#pragma once
// Base of the small dialogs PopupController shows. A popup reads its data in OnActived, every time it
// is opened: the one object is kept and reused between openings.
#include <any>
#include <string>

#include "platform/core/Component.h"
#include "ui/SceneAnimation.h"

namespace Tiny {

class Controller : public platform::Component {
public:
    // Play the animation on show and on close.
    bool doAnimation = true;
    // The popup's animation; taken from the popup's node when not given.
    Tiny::SceneAnimation* SceneAnimation = nullptr;

    virtual std::string SceneName() const;
    virtual void OnActived(const std::any& data) { (void)data; }
    virtual void OnDeactived() {}
    virtual void OnShown(const std::any& data) { (void)data; }
    virtual void OnHidden() {}
    // The close button: closes the top popup.
    virtual void OnClose();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Tiny
