/*
 * Turns the node by speed times frame time, independent of frame rate.
 */
#include "ui/widgets/Rotator.h"

#include "platform/core/Node.h"
#include "platform/core/Time.h"

void Rotator::Update() {
    if (speed == 0.0f) return;
    node()->localRotation += speed * platform::Time::deltaTime;
}
