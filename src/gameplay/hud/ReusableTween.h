#pragma once
// A tween made on first use and restarted on every later one, so the display's per-tap animations
// allocate nothing once the screen is warm. Restarting rewinds it to the values it started from.
#include <utility>

#include "platform/core/Tween.h"

class ReusableTween {
public:
    // `make` builds the tween (or sequence) the first time, and again only if it was killed (its
    // target destroyed, say).
    template <class Make>
    void Play(Make&& make) {
        if (handle_.IsActive()) {
            handle_.Restart();
            return;
        }
        handle_ = platform::TweenHandle(std::forward<Make>(make)());
        handle_.SetAutoKill(false);
    }
    // Stops it where it is and keeps it for the next Play.
    void Stop() { handle_.Pause(); }
    void Kill() {
        handle_.Kill();
        handle_ = {};
    }

private:
    platform::TweenHandle handle_;
};
