#pragma once
// The challenge screen: fetches the table every time it becomes active, shows it with the player's
// own place, and opens the challenge popup for the challenge song.
#include <memory>
#include <optional>
#include <string>

#include "online/ChallengeData.h"
#include "online/ChallengeMe.h"
#include "online/ChallengeScrollView.h"
#include "platform/core/Node.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenController.h"

class LocalizedText;

class ChallengeScreen : public platform::ScreenController {
public:
    std::string urlGet = "challengelist";
    std::string urlPost = "addme";  // posts go through APIClient::PostScoreToServer
    ChallengeScrollView* scrollCtrl = nullptr;
    ChallengeMe* me = nullptr;
    platform::Node* loading = nullptr;
    platform::Node* btnChallenge = nullptr;
    platform::Text* songTxt = nullptr;  // the challenge song's name, once the table is in
    // The own view's "not on the table" text, switched off once the player's entry shows there.
    LocalizedText* meNone = nullptr;
    std::optional<ChallengeData> data;
    int32_t songID = -1;

    void OnEnableFS() override;
    void OnDestroy() override;
    // The table's answer: none or an empty body changes nothing.
    void OnDataReceived(const std::optional<std::string>& body);
    void PlaySongChallenge();

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
