#pragma once
// Clips the element's children (and itself) to its rectangle, as a scrolling list needs. A rotated
// mask clips to its screen-aligned bounds.
#include "platform/core/Component.h"

namespace platform {

class RectMask : public Component {};

}  // namespace platform
