#pragma once
// Implemented by components that follow an element's visual state (a label that re-lays itself out,
// a list row that resizes): told after every instant change and on every frame of a transition.
class IVisualStateListener {
public:
    virtual ~IVisualStateListener() = default;
    virtual void OnVSChange() = 0;
};
