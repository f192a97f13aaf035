#pragma once
// Base of the UI elements that draw (Image, Text): a colour with alpha, and whether pointers hit it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class RenderDevice;
struct UiElement;

class Graphic : public Component {
public:
    bool raycastTarget = true;

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    // A second colour multiplied in, owned by controls (a button's pressed look), so it never fights
    // with fades of the colour itself.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    Color drawColor() const {
        return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
    }

    virtual void DrawUi(RenderDevice& device, const UiElement& element) = 0;

protected:
    Color color_ = Color::white();
    Color tint_ = Color::white();
};

}  // namespace platform
