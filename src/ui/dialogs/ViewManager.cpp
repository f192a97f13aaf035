/*
 * Keeps one view of the group visible by passing every listed view a show or hide call, and tracks
 * the current and previous ids for going back.
 */
#include "ui/dialogs/ViewManager.h"

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "ui/dialogs/ViewElement.h"

void ViewManager::Awake() {
    if (instance && instance != this) {
        platform::Log::Warning("There should be only one ViewManager");
        return;
    }
    instance = this;
    if (!node()->parent()) node()->KeepAcrossScenes();
}

void ViewManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ViewManager::ShowView(const std::string& viewID) {
    if (groupView && !groupView->activeSelf()) groupView->SetActive(true);
    if (currentView == viewID) return;
    for (ViewElement* view : panelViews) {
        if (!view) continue;
        const bool match = view->viewID == viewID;
        view->SetViewState(match);
        // Must run while currentView still names the view being left; it is overwritten after the
        // loop.
        if (match && !view->blockCacheLastView) lastView = currentView;
    }
    currentView = viewID;
}

void ViewManager::BackToLastView() {
    // A copy, because ShowView changes lastView while still comparing ids. Clearing lastView
    // afterwards makes a second step back go to homeView instead of bouncing between two views.
    const std::string target = lastView.empty() ? homeView : lastView;
    ShowView(target);
    lastView.clear();
}

void ViewManager::HideAllView() {
    for (ViewElement* view : panelViews)
        if (view) view->SetViewState(false);
    lastView = currentView;
    currentView.clear();
    if (groupView) groupView->SetActive(false);
}
