#pragma once
// A theme whose background changes with the run: at the first star and again at the first crown the
// next phase's picture cross-fades in over a few seconds, with a burst effect.
#include <memory>

#include "gameplay/themes/GamePlayThemes.h"

namespace platform {
class Node;
class Sprite;
class SpriteRenderer;
}  // namespace platform

class NormalTheme : public GamePlayThemes {
public:
    platform::SpriteRenderer* bg1 = nullptr;  // in view at the start
    platform::SpriteRenderer* bg2 = nullptr;
    std::shared_ptr<platform::Sprite> star1;  // background of the star phase
    std::shared_ptr<platform::Sprite> crow1;  // background of the crown phase
    platform::Node* effectStar1 = nullptr;
    platform::Node* effectCrown1 = nullptr;
    platform::SpriteRenderer* nextPhaseView = nullptr;
    float fadeSeconds = 3.5f;

    void OnEnable() override;
    void OnStarChange(int star) override;

private:
    platform::SpriteRenderer* Other(platform::SpriteRenderer* view) const { return view == bg2 ? bg1 : bg2; }
};
