/*
 * Creates the renderer and label pieces that tile templates share.
 */
#include "gameplay/themes/TileParts.h"

#include "gameplay/tiles/TileLabel.h"

namespace TileParts {

platform::SpriteRenderer* Body(platform::Node* n, std::shared_ptr<platform::Sprite> sprite,
                               platform::Color plain, int order) {
    using platform::SpriteRenderer;
    auto* r = n->AddComponent<SpriteRenderer>();
    r->pivot = {0.5f, 0.0f};
    // World units; ThemeLibrary's kTileLength repeats this height for its cap sizes.
    r->size = {2.7f, 4.8f};
    r->sortingOrder = order;
    r->sprite = std::move(sprite);
    if (r->sprite) {
        r->shape = SpriteRenderer::Shape::Sprite;
    } else {
        r->shape = SpriteRenderer::Shape::RoundedRectangle;
        r->cornerRadius = 0.25f;
        // Only the fallback shape is coloured. A sprite is left untinted here, so its own colours
        // show.
        r->SetColor(plain);
    }
    return r;
}

TileLabel* Label(platform::Node* parent, std::string name, float height) {
    platform::Node* n = platform::Node::Create(std::move(name), parent);
    auto* label = n->AddComponent<TileLabel>();
    label->height = height;
    return label;
}

}  // namespace TileParts
