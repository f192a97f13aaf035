#pragma once
// One line of text that runs sideways like a marquee when it is too long for its box and stands
// still when it fits. The scene gives it a few text elements showing the same text: the first is
// the one shown when it fits, the others follow it round when it scrolls. Copies that leave on the
// left are moved behind the last one, so no element is made while it runs.
//
// Positions are the copies' anchoredPosition in `content` (x from its left edge); give the copies
// left-edge pivots and anchors.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"

namespace platform {
class Text;
class RectTransform;
}  // namespace platform

class ScrollText : public platform::Component {
public:
    std::vector<platform::Text*> listText;
    platform::RectTransform* content = nullptr;
    float spacing = 20;  // gap between copies
    float padding = 20;  // left margin of the first copy
    float speed = 10;    // layout units per second
    bool shouldScroll = false;
    float sizeX = 0;                          // measured width of the text
    std::vector<platform::Text*> activeText;  // scrolling copies, leftmost first
    bool isDirty = false;
    bool isRefreshing = false;
    platform::Coroutine refreshCoroutine;
    std::string currentText;

    const std::string& text() const { return currentText; }
    // A new text is laid out on the next frame the widget is active; the same text changes nothing.
    void SetText(std::string value);
    // Starts the rebuild when none is running and the object is active.
    void Refresh();
    void StopRefresh();

    void Update() override;
    void OnDisable() override;

private:
    platform::Task Rebuild();
};
