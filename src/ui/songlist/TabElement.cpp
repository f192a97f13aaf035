#include "ui/songlist/TabElement.h"

#include "content/LocalizedText.h"
#include "online/AnalyticHelper.h"
#include "platform/core/Node.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Text.h"
#include "ui/songlist/SonglistScrollView.h"

void TabElement::OnInit(const std::string& tabName) {
    tab_name = tabName;
    if (!tabNameTxt) return;
    // Follows the language; a location the table does not know shows its own name.
    tabNameTxt->SetText(tabName);
    LocalizedText::Attach(tabNameTxt, "tab." + tabName);
}

void TabElement::SetState(bool isActive) {
    if (panelTab) {
        panelTab->node()->SetActive(true);
        if (platform::CanvasGroup* group = panelTab->canvasGroup) {
            group->SetAlpha(isActive ? 1.0f : 0.0f);
            group->interactable = isActive;
            group->blocksRaycasts = isActive;
        }
    }
    if (highlight) highlight->SetActive(isActive);
}

void TabElement::TabChange() {
    AnalyticHelper::Log(AnalyticHelper::EventName::TAB_CLICK, {"name", tab_name});
    OnTabChange.Raise(tab_name);
}
