#include "ui/widgets/Scale2DObject.h"

#include "platform/core/Node.h"
#include "platform/render/Screen.h"

float Scale2DObject::Factor(int screenWidth, int screenHeight, float base) {
    // A degenerate screen or reference leaves the object as it is.
    if (screenWidth <= 0 || screenHeight <= 0 || !(base > 0.0f)) return 1.0f;
    return (static_cast<float>(screenWidth) / static_cast<float>(screenHeight)) / base;
}

void Scale2DObject::Start() {
    const float f = Factor(platform::Screen::width, platform::Screen::height, scaleBase);
    node()->localScale = node()->localScale * f;
}
