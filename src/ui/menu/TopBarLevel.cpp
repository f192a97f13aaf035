/*
 * Adds a progress bar to the level text: the fraction of the level becomes the fill, so 3.25 fills
 * a quarter and exactly 4 shows an empty bar. The base refresh runs first, so the text is updated
 * even without a fill image.
 */
#include "ui/menu/TopBarLevel.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "session/UserDataHelper.h"

void TopBarLevel::OnGameProfileChange() {
    TopBarElement::OnGameProfileChange();
    const UserDataHelper* helper = UserDataHelper::instance;
    const UserDataModel* profile = helper ? helper->user_data.get() : nullptr;
    if (!profile || !fillImg) return;
    const float level = profile->TranslateEXPToLevel();
    fillImg->SetFillAmount(level - std::floor(level));
}

void TopBarLevel::OnElementClicked() { platform::Log::Debug("OnElementClicked!"); }
