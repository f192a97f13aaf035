/*
 * Switches one tab of the song list on or off and reports its presses through the static
 * OnTabChange event, which every tab shares. SetState and List both prefer panelTab and fall back
 * to panelOther, so a tab works with either one set.
 */
#include "ui/songlist/TabElement.h"

#include "content/LocalizedText.h"
#include "online/AnalyticHelper.h"
#include "platform/core/Node.h"
#include "platform/listview/ListView.h"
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
    platform::Node* panel = panelTab ? panelTab->node() : panelOther;
    if (panel) {
        // The node stays active even for an inactive tab; zero alpha and the two cleared flags are
        // what hide it and keep it from taking input.
        panel->SetActive(true);
        platform::CanvasGroup* group =
            panelTab ? panelTab->canvasGroup : panel->GetComponent<platform::CanvasGroup>();
        if (group) {
            group->SetAlpha(isActive ? 1.0f : 0.0f);
            group->interactable = isActive;
            group->blocksRaycasts = isActive;
        }
    }
    if (highlight) highlight->SetActive(isActive);
}

platform::ListView* TabElement::List() const {
    if (panelTab)
        return panelTab->scroller ? panelTab->scroller : panelTab->node()->GetComponent<platform::ListView>();
    return panelOther ? panelOther->GetComponent<platform::ListView>() : nullptr;
}

void TabElement::TabChange() {
    AnalyticHelper::Log(AnalyticHelper::EventName::TAB_CLICK, {"name", tab_name});
    // Only announces the press. The panel and highlight change when SetState is called.
    OnTabChange.Raise(tab_name);
}
