#pragma once
// A tab button of the song list: its name, its list, and a highlight shown while it is the active
// tab. An inactive tab's list stays live but invisible and takes no input.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace platform {
class ListView;
class Node;
class Text;
}  // namespace platform
class SonglistScrollView;

class TabElement : public platform::Component {
public:
    // A tab button was pressed: its name.
    static inline platform::Event<const std::string&> OnTabChange;

    std::string tab_name;
    SonglistScrollView* panelTab = nullptr;
    // The list of a tab that shows no location (the home list), when `panelTab` is not set: a node
    // with a ListView and a CanvasGroup.
    platform::Node* panelOther = nullptr;
    platform::Node* highlight = nullptr;
    platform::Text* tabNameTxt = nullptr;

    void OnInit(const std::string& tabName);
    void SetState(bool isActive);
    // The list this tab shows, or null.
    platform::ListView* List() const;
    void TabChange();
};
