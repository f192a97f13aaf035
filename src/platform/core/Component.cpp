/*
 * Gives a component its enable switch and passes its coroutine calls to the engine of its node.
 * Without a node, name() is empty, starting a coroutine gives an empty handle and stopping does
 * nothing.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace platform {

const std::string& Component::name() const {
    static const std::string none;
    return node_ ? node_->name : none;
}

bool Component::isActiveAndEnabled() const { return enabledNow_; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake or on an inactive node only enabled_ changes, and no callback runs.
    if (!node_ || destroyed_ || !node_->activeInHierarchy() || !awoken_) return;
    if (enabled && !enabledNow_) {
        // Set before OnEnable, so a SetEnabled(false) made inside it still reaches OnDisable.
        enabledNow_ = true;
        node_->engine_->NoteStartPending(this);
        OnEnable();
    } else if (!enabled && enabledNow_) {
        enabledNow_ = false;
        OnDisable();
    }
}

Coroutine Component::StartCoroutine(Task task) {
    if (!node_ || destroyed_ || !node_->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because '" + name() + "' is inactive");
        return {};
    }
    return node_->engine_->StartRoutine(this, std::move(task));
}

void Component::StopCoroutine(Coroutine routine) {
    if (node_ && routine) node_->engine_->StopRoutine(routine.id);
}

void Component::StopAllCoroutines() {
    if (node_) node_->engine_->StopRoutinesOf(this);
}

}  // namespace platform
