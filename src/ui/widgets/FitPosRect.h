#pragma once
// Ties a header of the song list to the list's scrolling content: the header follows the content
// ANCHOR_DISTANCE below it and docks at `fit`'s position, the `disc` group fades and shrinks in step,
// and the list clips its rows only once the header has docked. When the tab changes, the new list
// takes over the old one's scroll position (pulled back to its end when it is shorter).
//
// Positions are anchoredPosition (canvas units, y up); the content's y is the list's scroll position.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace platform {
class RectTransform;
class CanvasGroup;
class ListView;
}  // namespace platform

class FitPosRect : public platform::Component {
public:
    // The tab-change event it listens to while active: the previous tab's name and the new list.
    using ChangeEvent = platform::Event<std::string, platform::ListView*>;

    platform::RectTransform* target = nullptr;  // content of the current list
    platform::RectTransform* me = nullptr;      // the header that follows it
    platform::RectTransform* fit = nullptr;     // where the header docks
    float ANCHOR_DISTANCE = 900;
    platform::CanvasGroup* disc = nullptr;
    platform::ListView* currentScrollView = nullptr;
    platform::ListView* nextScrollView = nullptr;  // not used
    platform::Vec2 tempPos{0, 0};
    platform::Vec2 tempScale{0, 0};
    platform::Color tempColor = platform::Color::white();

    ChangeEvent* changeSource = nullptr;

    void OnChangeElement(const std::string& tab, platform::ListView* scrollView);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};
