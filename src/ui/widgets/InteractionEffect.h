#pragma once
// Press feedback for buttons: the object shrinks a little while pressed and springs back on release
// or when the pointer leaves it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"
#include "platform/input/PointerEvents.h"

class InteractionEffect : public platform::Component,
                          public platform::IPointerDownHandler,
                          public platform::IPointerUpHandler,
                          public platform::IPointerExitHandler {
public:
    enum class Type { None = 0, Scale = 1 };

    Type effectType = Type::Scale;
    platform::Vec3 targetScale{0.9f, 0.9f, 0.9f};
    float duration = 0.15f;
    platform::Vec3 originScale{1, 1, 1};  // the object's scale when the component was made
    platform::TweenHandle currentTween;
    bool doingEffect = false;

    void Awake() override;
    void OnEnable() override;

    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;
    void OnPointerExit(platform::PointerEventData& e) override;

    void DoEffect();
    void ResetEffect();
};
