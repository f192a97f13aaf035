#pragma once
// Spins its object about z at a steady speed (loading spinners, glows).
#include "platform/core/Component.h"

class Rotator : public platform::Component {
public:
    float speed = 0.0f;  // degrees per second

    void Update() override;
};
