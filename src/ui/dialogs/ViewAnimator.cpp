/*
 * Plays one clip's tween at a time, killing the previous one before the next.
 */
#include "ui/dialogs/ViewAnimator.h"

void ViewAnimator::Play() {
    Stop();
    if (!clip_ || !clip_->build) return;
    running_ = clip_->build(node());
    running_.SetLink(this);
}

void ViewAnimator::Stop() {
    running_.Kill();
    running_ = {};
}
