#pragma once
// Asks the player to rate the game: "rate" opens the store page and remembers that it was asked
// ("KeyRate" = 1, saved at once), "later" only closes.
#include <string>

#include "ui/Controller.h"

namespace Tiny {

class RatePopUp : public Controller {
public:
    static constexpr const char* KEY_RATE = "KeyRate";

    std::string urlRateAndroid;
    std::string urlRateIOS;  // kept for the other store; not used

    void RateTap();
    void LateTap() { Controller::OnClose(); }
};

}  // namespace Tiny
