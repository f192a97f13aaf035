#pragma once
// Pieces every theme's tile templates are made of, so the default look and the themed looks build
// their tiles the same way.
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

class TileLabel;

namespace TileParts {

// A tile body one lane wide and one tile long, pivot at its bottom centre: the sprite when there is
// one, else a rounded rectangle in the plain colour.
platform::SpriteRenderer* Body(platform::Node* n, std::shared_ptr<platform::Sprite> sprite,
                               platform::Color plain, int order);

// A "+N" or mark label under `parent`.
TileLabel* Label(platform::Node* parent, std::string name, float height);

// The tile component on its node, with the builder that makes another one for the pool.
template <class T>
T* MakeTile(platform::Node* n, platform::SpriteRenderer* body, platform::Templates::Builder builder) {
    auto* tile = n->AddComponent<T>();
    tile->sprite = body;
    tile->builder = std::move(builder);
    return tile;
}

}  // namespace TileParts
