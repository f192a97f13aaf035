/*
 * Creates the shared updater on demand, on a node of its own, and forgets it on destruction so
 * that a later Instance() can make another.
 */
#include "ui/VisualStateHelper.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"

VisualStateHelper* VisualStateHelper::Instance() {
    if (instance_) return instance_;
    if (!platform::Engine::Current()) return nullptr;
    platform::Node* node = platform::Node::Create("@VSHelper");
    instance_ = node->AddComponent<VisualStateHelper>();
    return instance_;
}

void VisualStateHelper::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}
