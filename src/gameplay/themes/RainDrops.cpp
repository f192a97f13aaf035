#include "gameplay/themes/RainDrops.h"

#include <cmath>

#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

void RainDrops::LateUpdate() {
    if (!upper || !lower) return;
    offset = std::fmod(offset + speed * platform::Time::deltaTime, 1.0f);
    // Sizes come from the backdrop, which runs its LateUpdate before ours (it is our parent's).
    const float h = lower->size.y;
    lower->node()->localPosition = {0, -offset * h, 0};
    upper->node()->localPosition = {0, (1.0f - offset) * h, 0};
}
