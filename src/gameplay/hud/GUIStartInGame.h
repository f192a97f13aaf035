#pragma once
// Progress through three stars and three crowns: every tapped tile counts, a third of the chart
// earns the first star, a whole pass the third, three passes the last crown. Raises OnStarChange
// when a step is reached.
#include <array>
#include <cstdint>
#include <vector>

#include "gameplay/hud/ReusableTween.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Tween.h"

namespace platform {
class Image;
}  // namespace platform
class StepBox;
class TileData;
class PlaySession;
class VisualState;

class GUIStartInGame : public platform::Component {
public:
    static inline platform::Event<int> OnStarChange;

    std::vector<platform::Image*> start_crowns;  // pop when a step is reached
    std::vector<StepBox*> listStepBox;           // one per step, in order
    platform::Image* currentPercent = nullptr;   // the progress bar (a filled image)
    VisualState* starVS = nullptr;               // the reached step: state = step - 1
    PlaySession* session = nullptr;              // the run played: takes the reached step
    int32_t currentTileTapped = 0;
    std::array<int32_t, 7> starPos{};
    int32_t currentStar = 0;
    float percent = 0.0f;
    // Pop animation of each image of start_crowns, and the place it was made for.
    struct StarTween {
        ReusableTween tween;
        int order = -1;
    };
    std::vector<StarTween> starTweens;

    // Tapped tiles needed for each step, for a chart of `rows` rows (dual partners included).
    static std::array<int32_t, 7> StarThresholds(int32_t rows);

    void OnEnable() override;
    void OnDisable() override;

    void NoteParsed(int32_t rows);
    void OnTileTapped(TileData& tile);
    void UpdateStar(int star);
};
