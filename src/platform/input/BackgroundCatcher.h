#pragma once
// Takes the pointer events that hit no UI element and no sprite (a tap beside every tile). The most
// recently enabled catcher is the one in use. Other handler components on the same node get the
// events too.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/PointerEvents.h"

namespace platform {

class BackgroundCatcher : public Component,
                          public IPointerDownHandler,
                          public IPointerUpHandler,
                          public IPointerExitHandler {
public:
    Event<PointerEventData&> onPointerDown;
    Event<PointerEventData&> onPointerUp;
    Event<PointerEventData&> onPointerExit;

    void OnPointerDown(PointerEventData& e) override { onPointerDown.Raise(e); }
    void OnPointerUp(PointerEventData& e) override { onPointerUp.Raise(e); }
    void OnPointerExit(PointerEventData& e) override { onPointerExit.Raise(e); }

    void OnEnable() override;
    void OnDisable() override;
    static BackgroundCatcher* Current();
};

}  // namespace platform
