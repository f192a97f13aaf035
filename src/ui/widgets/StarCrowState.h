#pragma once
// A row of star (or crown) images: the first `count` lit, the rest dim.
#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace platform {
class Image;
class Sprite;
}  // namespace platform

class StarCrowState : public platform::Component {
public:
    std::vector<platform::Image*> rdr;
    std::shared_ptr<platform::Sprite> sActive;
    std::shared_ptr<platform::Sprite> sInactive;

    void ShowState(int count);
};
