#pragma once
// The player's own place in the challenge table: "3" and "name: score".
#include <string>

#include "platform/core/Component.h"
#include "platform/render/Text.h"

class ChallengeMe : public platform::Component {
public:
    platform::Text* indexTxt = nullptr;
    platform::Text* nameTxt = nullptr;

    void InitMe(int index, const std::string& name, int32_t score);
};
