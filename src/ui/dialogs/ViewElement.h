#pragma once
// One view of a ViewManager group. Showing a view shows its own object and the objects listed to go
// with it, hides the ones listed to make way for it, refreshes it and plays its show clip; hiding
// does the opposite with the hide clip.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "ui/dialogs/ViewAnimator.h"
#include "ui/dialogs/ViewManager.h"

class ViewElement : public platform::Component {
public:
    ViewManager::TypeView typeView = ViewManager::TypeView::View;  // not read
    // Empty: the class name, filled in Awake.
    std::string viewID;
    // Switching to this view keeps the view to go back to as it was.
    bool blockCacheLastView = false;
    std::vector<platform::Node*> subViewActive;
    std::vector<platform::Node*> subViewInActive;
    ViewAnimator* anim = nullptr;
    ViewClip show;
    ViewClip hide;

    virtual void SetViewState(bool isShow);
    virtual void PlayAnimation(bool isShow);
    virtual void UpdateState() {}
    // The id an empty viewID takes.
    virtual std::string ClassName() const { return "ViewElement"; }

    void Awake() override;
};

// Views of the home flow, with nothing of their own.
class ViewHome : public ViewElement {
public:
    std::string ClassName() const override { return "ViewHome"; }
};
class ViewSetting : public ViewElement {
public:
    std::string ClassName() const override { return "ViewSetting"; }
};
class ViewChallenge : public ViewElement {
public:
    std::string ClassName() const override { return "ViewChallenge"; }
};
class ViewSongList : public ViewElement {
public:
    platform::Node* content = nullptr;  // not read
    platform::Node* songItem = nullptr;
    platform::Node* songIncontent = nullptr;
    std::string ClassName() const override { return "ViewSongList"; }
};

// A view that only shows or hides its own object: no sub-views, no clips.
class ViewMessageDialog : public ViewElement {
public:
    std::string ClassName() const override { return "ViewMessageDialog"; }
    void SetViewState(bool isShow) override;
};
