#pragma once
// A view's animation player: holds one clip at a time and plays it on its object. A clip is a named
// tween builder, so views can come and go with any of the engine's tweens.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Tween.h"

struct ViewClip {
    std::string name;
    std::function<platform::TweenHandle(platform::Node* target)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

class ViewAnimator : public platform::Component {
public:
    const ViewClip* clip() const { return clip_; }
    void SetClip(const ViewClip* clip) { clip_ = clip; }
    void Play();
    void Stop();
    bool isPlaying() const { return running_.IsActive(); }

private:
    const ViewClip* clip_ = nullptr;
    platform::TweenHandle running_;
};
