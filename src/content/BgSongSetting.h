#pragma once
// The background-music switch control: shows `on` or `off` after the stored switch, flips it on tap.
#include <memory>

#include "platform/core/Component.h"

namespace platform {
class Image;
class Sprite;
}  // namespace platform

class BgSongSetting : public platform::Component {
public:
    platform::Image* img = nullptr;
    std::shared_ptr<platform::Sprite> on;
    std::shared_ptr<platform::Sprite> off;
    int state = 0;  // the stored switch as last read: below 1 means music on

    void OnEnable() override { ChangeState(); }
    void ChangeState();
    void OnChangeStateTap();
};
