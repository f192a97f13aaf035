#pragma once
// The "SongList" popup: the songs the player has never finished; starting one closes the popup.
#include <any>

#include "ui/Controller.h"

class SongScrollView;

class SongListPopup : public Tiny::Controller {
public:
    SongScrollView* songScrollView = nullptr;

    void OnActived(const std::any& data) override;
};
