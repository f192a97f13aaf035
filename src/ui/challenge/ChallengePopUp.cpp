/*
 * Takes the challenge song's id when the popup is opened, and on the play tap stores the typed
 * name and motto with the API client before it starts the run.
 */
#include "ui/challenge/ChallengePopUp.h"

#include "online/APIClient.h"
#include "session/GameServices.h"
#include "ui/widgets/InputField.h"

void ChallengePopUp::OnSet(const std::any& data) {
    ScreenController::OnSet(data);
    // Data of another type leaves songId at its current value, at first 1.
    if (const auto* id = std::any_cast<int32_t>(&data)) songId = *id;
}

void ChallengePopUp::OnChallengeTap() {
    const std::string typedName = i_name ? i_name->text() : std::string();
    const std::string typedSub = i_dec ? i_dec->text() : std::string();
    const std::string name = typedName.empty() ? kDefaultName : typedName;
    const std::string sub = typedSub.empty() ? kDefaultSub : typedSub;
    if (APIClient* client = APIClient::Instance()) client->SetClientData(name, sub);
    if (GameServices* services = GameServices::instance) services->PlayChallengeMode(songId);
}
