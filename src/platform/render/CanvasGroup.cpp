/*
 * Walks from a node to the root, itself included; the nearest enabled group that locks or ignores
 * its parents decides.
 */
#include "platform/render/CanvasGroup.h"

#include "platform/core/Node.h"

namespace platform {

bool GroupsAllowInteraction(const Node* node) {
    for (const Node* n = node; n; n = n->parent())
        if (auto* g = n->GetComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    return true;
}

}  // namespace platform
