#pragma once
// Small builders for screens put together in code: a rect node, a label, a panel, a button and a
// screen root with its canvas and backdrop, in the game's palette. Every screen builds with these so
// sizes and colours stay one family.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"

namespace platform {
class Button;
class Image;
}  // namespace platform

namespace uikit {

inline constexpr platform::Color kInk{0.12f, 0.13f, 0.18f, 1};
inline constexpr platform::Color kPaper{0.96f, 0.95f, 0.93f, 1};
inline constexpr platform::Color kAccent{0.49f, 0.36f, 1.0f, 1};
inline constexpr platform::Color kWarn{0.85f, 0.25f, 0.25f, 1};
inline constexpr platform::Color kMuted{0.8f, 0.8f, 0.9f, 1};

// A child node with a rect transform at `pos` (relative to the preset's anchor) of `size`.
platform::Node* Rect(platform::Node* parent, const char* name, platform::Vec2 pos, platform::Vec2 size,
                     platform::AnchorPreset preset = platform::AnchorPreset::Center);

// A centred single-line label `width` wide, its box 1.6 times the font size high.
platform::Text* Label(platform::Node* parent, const std::string& text, platform::Vec2 pos, float size,
                      platform::Color color, platform::AnchorPreset preset = platform::AnchorPreset::Center,
                      float width = 960);

// A coloured (optionally rounded) image on `n`.
platform::Image* Panel(platform::Node* n, platform::Color color, float radius = 0);

// A rounded button with a white caption.
platform::Button* MakeButton(platform::Node* parent, const std::string& text, platform::Vec2 pos,
                             platform::Vec2 size, platform::Color color,
                             platform::AnchorPreset preset = platform::AnchorPreset::Center);

// A screen's root: its own canvas and a full-size backdrop.
platform::Node* ScreenRoot(const char* name, platform::Node* parent, platform::Color backdrop);

}  // namespace uikit
