/*
 * Update places the header, the mask and the disc from the content's position on each frame, and
 * OnChangeElement swaps the list they are read from. Update does nothing until the header, dock,
 * content and list are all set.
 */
#include "ui/widgets/FitPosRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Node.h"
#include "platform/listview/ListView.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/RectMask.h"
#include "platform/render/RectTransform.h"

namespace {

// How far the rectangle reaches below its pivot.
float ExtentBelowPivot(const platform::RectTransform* rt) {
    if (!rt) return 0;
    // With equal anchors sizeDelta is the height itself; with stretched ones it is only a
    // difference from the parent, so the computed rect is used.
    const float height = rt->anchorMin.y == rt->anchorMax.y ? rt->sizeDelta.y : rt->rect().height;
    return std::fabs(rt->pivot.y * height);
}

}  // namespace

void FitPosRect::OnEnable() {
    if (changeSource)
        changeSource->Add(this,
                          [this](std::string tab, platform::ListView* list) { OnChangeElement(tab, list); });
}

void FitPosRect::OnDisable() {
    if (changeSource) changeSource->Remove(this);
}

void FitPosRect::OnChangeElement(const std::string&, platform::ListView* scrollView) {
    if (!scrollView) return;
    platform::RectTransform* content = scrollView->contentTransform();
    if (!content) return;
    if (target && target != content) {
        const float fresh = ExtentBelowPivot(content);
        const float old = ExtentBelowPivot(target);
        const float oldY = target->anchoredPosition.y;
        // The old position carries over unless the new content is shorter and the old one was
        // scrolled past its whole extent. With fresh 1500, old 4000, oldY 2000 and a viewport of
        // 1000, the new list starts at 500.
        tempPos = fresh < old && oldY > fresh ? platform::Vec2{0, fresh - scrollView->viewportHeight()}
                                              : platform::Vec2{0, oldY};
        content->anchoredPosition = tempPos;
    }
    currentScrollView = scrollView;
    target = content;
}

void FitPosRect::Update() {
    if (!me || !target || !fit || !currentScrollView) return;
    me->anchoredPosition.y = target->anchoredPosition.y - ANCHOR_DISTANCE;
    // With fit at y -100 and a distance of 900, the header reaches the dock when the content is at
    // 800, and stays there beyond it.
    const bool docked = target->anchoredPosition.y >= fit->anchoredPosition.y + ANCHOR_DISTANCE;
    if (platform::RectMask* mask = currentScrollView->mask()) mask->SetEnabled(docked);
    if (docked) me->anchoredPosition = fit->anchoredPosition;

    // The share of the travel still left. In the same example, content at 400 puts the header at
    // -500, so the ratio is 400 / 800 = 0.5, giving alpha 0.5 and scale 1.5. Docked gives alpha 0
    // and scale 2.
    const float num = std::fabs(me->anchoredPosition.y) - std::fabs(fit->anchoredPosition.y);
    const float den = ANCHOR_DISTANCE - std::fabs(fit->anchoredPosition.y);
    // A dock at the full distance has no travel: docked or not is all there is.
    const float ratio = den != 0 ? num / den : (num > 0 ? 1.0f : 0.0f);
    const float alpha = std::min(ratio, 1.0f);
    tempColor.a = alpha;
    if (disc) {
        disc->SetAlpha(alpha);
        const float s = ratio >= 1 ? 1.0f : 2 - ratio;
        disc->node()->localScale = {s, s, 0};
    }
}
