#pragma once
// The popup before a challenge run: the player's name and motto for the table, then the play
// button. Given the challenge song's id as its data.
#include <any>
#include <cstdint>
#include <string>

#include "platform/screens/ScreenController.h"

namespace platform {
class InputField;
}

class ChallengePopUp : public platform::ScreenController {
public:
    static constexpr const char* kDefaultName = "Anonymous";
    static constexpr const char* kDefaultSub = "Let's play...";

    platform::InputField* i_name = nullptr;
    platform::InputField* i_dec = nullptr;
    int32_t songId = 1;

    void OnSet(const std::any& data) override;
    // The play button: empty fields take the defaults, then the challenge run starts.
    void OnChallengeTap();
};
