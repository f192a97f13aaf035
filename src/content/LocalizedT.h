#pragma once
// A component that shows the text of its key on a text component of type TText (its own node's when
// `targetText` is not set). With `checkChange` it follows Localization::OnChanged, so a new table or
// a language switch re-labels it at once; without it, it refreshes on its next activation.
#include <string>

#include "content/Localization.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"

template <class TText>
class LocalizedT : public platform::Component {
public:
    TText* targetText = nullptr;
    std::string key;
    bool checkChange = false;
    std::string defaultText;

    LocalizedT() = default;
    LocalizedT(std::string key, std::string defaultText, bool checkChange = true, TText* target = nullptr)
        : targetText(target),
          key(std::move(key)),
          checkChange(checkChange),
          defaultText(std::move(defaultText)) {}

    void OnEnable() override {
        Refresh();
        if (checkChange) Localization::OnChanged.Add(this, [this] { OnValueChanged(); });
    }
    // Always removed: `checkChange` may have been flipped while active.
    void OnDisable() override { Localization::OnChanged.Remove(this); }
    void OnDestroy() override { Localization::OnChanged.Remove(this); }

    void OnValueChanged() { Refresh(); }

    // Finds the target; the variants also write the text.
    virtual void Refresh() {
        if (!targetText) targetText = node()->template GetComponent<TText>();
    }
};
