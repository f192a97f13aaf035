/*
 * Keeps the typed text in text_ and draws it through Refresh, which adds the caret. Typed, erased
 * and scripted changes all pass through SetText, so the filter, the limit and onValueChanged apply
 * to each alike. Focus begins in ActivateInputField, but focused_ is cleared only in OnDeselect,
 * which also raises onEndEdit; DeactivateInputField just tells InputSystem to select nothing.
 */
#include "ui/widgets/InputField.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/Utf8.h"
#include "platform/input/InputSystem.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Text.h"

namespace platform {

void InputField::SetText(std::string text) {
    // Control characters would break the single line.
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    // The limit is turned into a byte length first, since cutting UTF-8 at a plain count could
    // split a character.
    if (characterLimit > 0) text.resize(Utf8::PrefixBytes(text, static_cast<size_t>(characterLimit)));
    // Compared after filtering and cutting, so typing past the limit raises no event.
    if (text == text_) return;
    text_ = std::move(text);
    Refresh();
    onValueChanged.Raise(text_);
}

void InputField::ActivateInputField() {
    if (!interactable || !GroupsAllowInteraction(node())) return;
    InputSystem::Get().Select(this);
    focused_ = true;
    Refresh();
}

void InputField::DeactivateInputField() {
    if (focused_ && Engine::Current()) InputSystem::Get().Select(nullptr);
}

void InputField::Start() {
    if (textComponent) textComponent->SetRichText(false);  // typed '<' stays a '<'
    Refresh();
}

void InputField::Update() {
    if (!focused_) return;
    // The caret shows for the first half of each second. Unscaled time keeps it blinking when game
    // time is slowed or stopped, and the text is redrawn only when the caret flips.
    const bool show = std::fmod(Time::unscaledTime, 1.0f) < 0.5f;
    if (show != caretShown_) Refresh();
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::OnPointerClick(PointerEventData& e) {
    (void)e;
    ActivateInputField();
}

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused_) return;
    std::string next = text_;
    next.append(utf8);
    SetText(std::move(next));
}

void InputField::OnKeyDown(Key key) {
    if (!focused_) return;
    switch (key) {
        case Key::Backspace: {
            std::string next = text_;
            Utf8::PopBack(next);
            SetText(std::move(next));
            break;
        }
        case Key::Enter:
        case Key::Escape:
        case Key::Back:
            DeactivateInputField();
            break;
        default:
            break;
    }
}

void InputField::OnDeselect() {
    if (!focused_) return;
    // Cleared before onEndEdit is raised, so listeners already see the field unfocused and a
    // repeated OnDeselect returns early.
    focused_ = false;
    Refresh();
    onEndEdit.Raise(text_);
}

void InputField::Refresh() {
    caretShown_ = focused_ && std::fmod(Time::unscaledTime, 1.0f) < 0.5f;
    // The caret is added only to the drawn text; text_ never holds it.
    if (textComponent) textComponent->SetText(caretShown_ ? text_ + "|" : text_);
    if (placeholder && placeholder->node()) placeholder->node()->SetActive(text_.empty() && !focused_);
}

}  // namespace platform
