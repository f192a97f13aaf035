#pragma once
// Registers the drawable components' properties (colours, sprites, fill, texts, group alpha, UI
// rectangles, camera) in the property table, so content can bind them by name. Safe to call often.
namespace platform {

void RegisterRenderProperties();

}  // namespace platform
