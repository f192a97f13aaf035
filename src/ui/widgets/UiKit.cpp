/*
 * Builds UI nodes in code on one base: Rect creates a node with its transform, Label and
 * MakeButton start from it, and Panel adds an image to a node that already exists. Each builder
 * returns what it made, so the caller can adjust it further or attach a click handler.
 */
#include "ui/widgets/UiKit.h"

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "ui/widgets/Button.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using platform::Vec2;

namespace uikit {

Node* Rect(Node* parent, const char* name, Vec2 pos, Vec2 size, AnchorPreset preset) {
    Node* n = Node::Create(name, parent);
    auto* rt = n->AddComponent<platform::RectTransform>();
    // The anchors decide what pos and size mean: with stretched ones, size is added to the
    // parent's size rather than used as it is.
    rt->SetAnchorPreset(preset);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return n;
}

platform::Text* Label(Node* parent, const std::string& text, Vec2 pos, float size, Color color,
                      AnchorPreset preset, float width) {
    Node* n = Rect(parent, "Label", pos, {width, size * 1.6f}, preset);
    auto* t = n->AddComponent<platform::Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetAlignment(platform::TextAnchor::MiddleCenter);
    t->SetColor(color);
    return t;
}

platform::Image* Panel(Node* n, Color color, float radius) {
    auto* img = n->AddComponent<platform::Image>();
    img->SetColor(color);
    img->cornerRadius = radius;
    return img;
}

platform::Button* MakeButton(Node* parent, const std::string& text, Vec2 pos, Vec2 size, Color color,
                             AnchorPreset preset) {
    Node* n = Rect(parent, "Button", pos, size, preset);
    // targetGraphic is left null here, so Button::Start looks for a Graphic on this node, where
    // Panel puts the image.
    Panel(n, color, 36);
    auto* b = n->AddComponent<platform::Button>();
    Label(n, text, {0, 0}, 56, Color::white(), AnchorPreset::Center, size.x);
    return b;
}

Node* ScreenRoot(const char* name, Node* parent, Color backdrop) {
    Node* root = Node::Create(name, parent);
    root->AddComponent<platform::Canvas>();
    // Zero size under StretchAll means no difference from the root's size, so the backdrop covers
    // it fully.
    Panel(Rect(root, "Backdrop", {0, 0}, {0, 0}, AnchorPreset::StretchAll), backdrop);
    return root;
}

}  // namespace uikit
