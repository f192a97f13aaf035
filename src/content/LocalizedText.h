#pragma once
// LocalizedT over the engine's UI label.
#include <string>

#include "content/LocalizedT.h"
#include "platform/render/Text.h"

namespace platform {
class Button;
}

class LocalizedText : public LocalizedT<platform::Text> {
public:
    using LocalizedT::LocalizedT;

    void Refresh() override {
        LocalizedT::Refresh();
        if (targetText) targetText->SetText(Localization::Get(key, defaultText));
    }

    // Puts a following LocalizedText on a label built in code, its current text the default. A single
    // line is drawn smaller rather than overflow its box, as a long word in another language may.
    static LocalizedText* Attach(platform::Text* label, std::string key) {
        if (!label) return nullptr;
        if (!label->wrap()) label->SetShrinkToFit(true);
        return label->node()->AddComponent<LocalizedText>(std::move(key), label->text(), true, label);
    }

    // The same for a button's caption (its first text, or `caption`), with room at both ends so a
    // long word that has to shrink keeps clear of the rounded edge, and the game's click sound.
    static platform::Button* AttachButton(platform::Button* button, const char* key,
                                          platform::Text* caption = nullptr);
};
