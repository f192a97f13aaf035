#pragma once
// One line of typed text. A tap selects it for typing (the window starts text input, so IMEs and
// non-ASCII keyboards work); Enter or a tap elsewhere ends editing. Shows the placeholder while
// empty. The character limit counts characters, not bytes.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/PointerEvents.h"

namespace platform {

class Text;

class InputField : public Component, public IPointerClickHandler, public ITextInputHandler {
public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    int characterLimit = 0;  // 0: no limit
    bool interactable = true;

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit); listeners hear of it.
    void SetText(std::string text);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& e) override;
    void OnTextInput(std::string_view utf8) override;
    void OnKeyDown(Key key) override;
    void OnDeselect() override;

private:
    void Refresh();
    std::string text_;
    bool focused_ = false;
    bool caretShown_ = false;
};

}  // namespace platform
