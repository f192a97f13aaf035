#pragma once
// A loaded theme: the tile templates the pool copies, and the theme's reaction to stars.
#include <memory>
#include <vector>

#include "gameplay/tiles/TileData.h"
#include "platform/core/Component.h"

namespace platform {
class Sprite;
}

class GamePlayThemes : public platform::Component {
public:
    std::vector<TileData*> tileDatas;  // templates: inactive tiles inside the theme
    // The theme's pictures for the play field's hit line and lane separators; none keeps the field's.
    std::shared_ptr<platform::Sprite> hitLine;
    std::shared_ptr<platform::Sprite> laneSeparator;

    // The first template that is a T (or derives from it), or null.
    template <class T>
    T* GetTileData() const {
        for (TileData* t : tileDatas)
            if (auto* found = dynamic_cast<T*>(t)) return found;
        return nullptr;
    }

    virtual void OnStarChange(int star) { (void)star; }

    // Star changes reach a theme only while it is active.
    void OnEnable() override;
    void OnDisable() override;
};
