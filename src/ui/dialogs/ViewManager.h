#pragma once
// Shows one named view of a group at a time and remembers the view to go back to. One instance,
// kept across scene loads.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"

class ViewElement;

class ViewManager : public platform::Component {
public:
    enum class TypeView : int32_t { View = 0, Dialog = 1 };

    static inline ViewManager* instance = nullptr;

    platform::Node* groupView = nullptr;
    std::string homeView = "ViewHome";
    std::string currentView;
    std::string lastView;
    std::vector<ViewElement*> panelViews;

    void ShowView(const std::string& viewID);
    void BackToLastView();
    void HideAllView();
    void ShowDialog(const std::string& dialogName) { (void)dialogName; }

    void Awake() override;
    void OnDestroy() override;
};
