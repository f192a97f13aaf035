#pragma once
// Fades and locks a whole UI subtree: alpha multiplies into every element below, and a group that is
// not interactable or does not block raycasts passes that on to its children.
#include "platform/core/Component.h"

namespace platform {

class CanvasGroup : public Component {
public:
    bool interactable = true;    // controls below react to input
    bool blocksRaycasts = true;  // elements below can be hit at all
    bool ignoreParentGroups = false;

    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }

private:
    float alpha_ = 1;
};

}  // namespace platform

namespace platform {
class Node;
// Whether every group above `node` (up to one that ignores its parents) lets controls react.
bool GroupsAllowInteraction(const Node* node);
}  // namespace platform
