#pragma once
// A short word drawn in the world on a tile ("+3" on a finished long tile). The text becomes a sprite
// once per distinct text and is then shared, so showing a label again costs no drawing or memory.
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class SpriteRenderer;
}

class TileLabel : public platform::Component {
public:
    float height = 1.2f;  // world units of one line
    platform::Color color = platform::Color::white();
    int sortingOrder = 20;
    float maxWidth = 0;  // world units; a wider text is drawn smaller. 0: no limit

    void SetMaxWidth(float width);

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);
    // "+N".
    void SetBonus(int n);

    void Awake() override;

private:
    void Apply();

    std::string text_;
    platform::SpriteRenderer* renderer_ = nullptr;
};
