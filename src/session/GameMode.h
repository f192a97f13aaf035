/*
 * Tells a normal run from a challenge run.
 */
#pragma once
#include <cstdint>

enum class GameMode : int32_t {
    Normal = 0,
    Challenge = 1,
};
