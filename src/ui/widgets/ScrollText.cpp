#include "ui/widgets/ScrollText.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"

namespace {

float WidthOf(const platform::RectTransform* rt) {
    if (!rt) return 0;
    return rt->anchorMin.x == rt->anchorMax.x ? rt->sizeDelta.x : rt->rect().width;
}

void PlaceX(platform::Text* t, float x, bool keepY = true) {
    if (auto* rt = t->GetComponent<platform::RectTransform>()) {
        rt->anchoredPosition.x = x;
        if (!keepY) rt->anchoredPosition.y = 0;
    }
}

float XOf(const platform::Text* t) {
    const auto* rt = t->GetComponent<platform::RectTransform>();
    return rt ? rt->anchoredPosition.x : 0;
}

}  // namespace

void ScrollText::SetText(std::string value) {
    if (value == currentText) return;
    currentText = std::move(value);
    isDirty = true;
    isRefreshing = false;
    if (refreshCoroutine) StopCoroutine(refreshCoroutine);
    refreshCoroutine = {};
}

void ScrollText::Refresh() {
    if (isRefreshing || !node() || !node()->activeInHierarchy() || !enabled()) return;
    refreshCoroutine = StartCoroutine(Rebuild());
}

void ScrollText::StopRefresh() {
    isRefreshing = false;
    if (refreshCoroutine) StopCoroutine(refreshCoroutine);
    refreshCoroutine = {};
}

// A rebuild cut short by the object going inactive must run again when it comes back.
void ScrollText::OnDisable() { StopRefresh(); }

platform::Task ScrollText::Rebuild() {
    isRefreshing = true;
    activeText.clear();
    if (listText.empty()) co_return;  // stays dirty: nothing to show it with
    for (platform::Text* t : listText) {
        t->SetText(currentText);
        t->node()->SetActive(true);
    }
    co_await platform::NextFrame{};  // the elements take their new size

    platform::Text* first = listText.front();
    activeText.push_back(first);
    PlaceX(first, padding, false);
    sizeX = first->preferredWidth();
    for (platform::Text* t : listText)
        if (auto* rt = t->GetComponent<platform::RectTransform>(); rt && rt->anchorMin.x == rt->anchorMax.x)
            rt->sizeDelta.x = sizeX;

    if (WidthOf(content) > padding + sizeX) {
        for (size_t j = 1; j < listText.size(); ++j) listText[j]->node()->SetActive(false);
        shouldScroll = false;
    } else {
        for (size_t j = 1; j < listText.size(); ++j) {
            listText[j]->node()->SetActive(true);
            PlaceX(listText[j], padding + (sizeX + spacing) * static_cast<float>(j));
            activeText.push_back(listText[j]);
        }
        shouldScroll = true;
    }
    isDirty = false;
    isRefreshing = false;
    refreshCoroutine = {};
}

void ScrollText::Update() {
    if (isDirty) {
        Refresh();
        return;
    }
    if (!shouldScroll || activeText.empty()) return;
    const float step = sizeX + spacing;
    const float x = XOf(activeText.front()) - speed * platform::Time::deltaTime;
    for (size_t i = 0; i < activeText.size(); ++i) PlaceX(activeText[i], x + step * static_cast<float>(i));
    // Copies fully past the left edge go behind the last one, in their order.
    size_t gone = 0;
    while (gone < activeText.size() && XOf(activeText[gone]) < -sizeX) ++gone;
    if (gone == 0) return;
    std::rotate(activeText.begin(), activeText.begin() + static_cast<std::ptrdiff_t>(gone), activeText.end());
    // All of them gone (a single copy): the line starts over one step further right.
    const float front =
        gone == activeText.size() ? x + step * static_cast<float>(gone) : XOf(activeText.front());
    // Placed behind the last copy now rather than next frame, so the copies are a step apart always.
    for (size_t i = 0; i < activeText.size(); ++i)
        PlaceX(activeText[i], front + step * static_cast<float>(i));
}
