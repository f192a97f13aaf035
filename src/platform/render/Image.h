#pragma once
// A UI rectangle: a sprite tinted by the colour, or the plain colour. Filled images show only part of
// themselves (fillAmount 0..1): from one side horizontally or vertically, or a pie around the centre.
#include <memory>

#include "platform/render/Graphic.h"

namespace platform {

class Sprite;

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: Left, Right. Vertical: Bottom, Top. Radial360: Bottom, Right, Top, Left.
    enum Origin { kOriginLeft = 0, kOriginRight = 1, kOriginBottom = 0, kOriginTop = 1 };
    enum Origin360 { kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float cornerRadius = 0;  // canvas units

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

    void DrawUi(RenderDevice& device, const UiElement& element) override;

private:
    float fillAmount_ = 1;
};

}  // namespace platform
