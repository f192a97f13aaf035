#pragma once
// Constants of the chart and the play loop.

struct GamePlayConfig {
    static constexpr float GAME_DELAY = 2.0f;     // seconds of lead-in before the first row
    static constexpr int MAX_POOL_NOTES = 15;     // most tiles alive on the track at once
    static constexpr float LIMIT_PERFECT = 2.4f;  // world units of tolerance for a perfect tap
    // Shortest tile drawn and touched, in tile lengths; a row's length in the chart is kept.
    static constexpr float MIN_TILE_LENGTH = 0.5f;
};
