#pragma once
// LocalizedT for rich-text labels: the same label, with its <b>, <i> and <color> tags kept on.
#include <string>

#include "content/LocalizedT.h"
#include "platform/render/Text.h"

class LocalizedTMP : public LocalizedT<platform::Text> {
public:
    using LocalizedT::LocalizedT;

    void Refresh() override {
        LocalizedT::Refresh();
        if (!targetText) return;
        targetText->SetRichText(true);
        targetText->SetText(Localization::Get(key, defaultText));
    }
};
