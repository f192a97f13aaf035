#pragma once
// A song's star value as a strip: up to three stars, or, from 4 on, three crowns of which
// star - 3 are lit. Used by the song list rows and the result screen.
#include "platform/core/Component.h"

class StarCrowState;

class StarCrownLayout : public platform::Component {
public:
    StarCrowState* starBar = nullptr;
    StarCrowState* crownBar = nullptr;

    void ShowStar(int star);
    void HideStarBar();
};
