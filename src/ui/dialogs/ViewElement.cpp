/*
 * Switches a view together with its companion objects, then refreshes it and plays the matching
 * clip.
 */
#include "ui/dialogs/ViewElement.h"

#include "platform/core/Node.h"

void ViewElement::Awake() {
    if (viewID.empty()) viewID = ClassName();
}

void ViewElement::SetViewState(bool isShow) {
    for (platform::Node* n : subViewActive)
        if (n) n->SetActive(isShow);
    // Runs after the first list, so an object named in both ends up hidden when the view is shown.
    for (platform::Node* n : subViewInActive)
        if (n) n->SetActive(!isShow);
    node()->SetActive(isShow);
    if (isShow) UpdateState();
    PlayAnimation(isShow);
}

void ViewElement::PlayAnimation(bool isShow) {
    const ViewClip& clip = isShow ? show : hide;
    if (!anim || !clip) return;
    anim->Stop();
    anim->SetClip(&clip);
    anim->Play();
}

void ViewMessageDialog::SetViewState(bool isShow) { node()->SetActive(isShow); }
