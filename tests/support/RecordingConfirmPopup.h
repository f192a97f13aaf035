#pragma once
// A "Confirm" popup template for tests: records the ConfirmPopupData of every opening and, when told,
// answers at once. Registered while the object lives.
#include <any>
#include <optional>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/render/RectTransform.h"
#include "ui/ConfirmPopupData.h"
#include "ui/Controller.h"

struct RecordingConfirmPopup {
    std::vector<ConfirmPopupData> opened;
    std::optional<bool> answer;  // none: leave it open

    class Popup : public Tiny::Controller {
    public:
        RecordingConfirmPopup* owner = nullptr;
        void OnActived(const std::any& data) override {
            const auto* d = std::any_cast<ConfirmPopupData>(&data);
            if (!d) return;
            owner->opened.push_back(*d);
            if (owner->answer && d->onConfirmPopUpResponse) d->onConfirmPopUpResponse(*owner->answer);
        }
    };

    RecordingConfirmPopup() {
        platform::Templates::Register("Popups/Confirm", [this](platform::Node* parent) {
            platform::Node* root = platform::Node::Create("Confirm", parent);
            root->AddComponent<platform::RectTransform>();
            auto* c = root->AddComponent<Popup>();
            c->doAnimation = false;
            c->owner = this;
            return root;
        });
    }
    ~RecordingConfirmPopup() { platform::Templates::Unregister("Popups/Confirm"); }
};
