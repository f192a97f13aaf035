/*
 * Turns one profile value, picked by eType, into the text of a label. OnEnable refreshes before it
 * subscribes, which catches up on changes made while the element was inactive. The refresh is
 * virtual, so a subclass's override also runs for the profile and language events.
 */
#include "ui/menu/TopBarElement.h"

#include <cmath>
#include <string>

#include "content/Localization.h"
#include "platform/core/Format.h"
#include "platform/render/Text.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"

void TopBarElement::OnGameProfileChange() {
    if (!typeValueText) return;
    const UserDataHelper* helper = UserDataHelper::instance;
    const UserDataModel* profile = helper ? helper->user_data.get() : nullptr;
    // Without a profile the label keeps its former text.
    if (!profile) return;
    std::string text;
    switch (eType) {
        case ElementType::Level:
            // The level is fractional and rounded down, so 3.8 is shown as 3.
            text = platform::Format(Localization::Get("level.format", "LV. {0}"),
                                    static_cast<int64_t>(std::floor(profile->TranslateEXPToLevel())));
            break;
        case ElementType::Diamond:
            text = std::to_string(profile->diamond);
            break;
        case ElementType::Tile:
            text = std::to_string(profile->total_tile);
            break;
        case ElementType::FreeRevive:
            text = std::to_string(profile->total_free_revive);
            break;
        // Life and unknown types leave the text empty, which clears the label.
        case ElementType::Life:
        default:
            break;
    }
    typeValueText->SetText(text);
}

void TopBarElement::OnEnable() {
    OnGameProfileChange();
    GameServices::OnGameProfileChange.Add(this, [this] { OnGameProfileChange(); });
    Localization::OnChanged.Add(this, [this] { OnGameProfileChange(); });
}

void TopBarElement::OnDisable() {
    GameServices::OnGameProfileChange.Remove(this);
    Localization::OnChanged.Remove(this);
}
