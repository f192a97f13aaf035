/*
 * Builds a session for tests by putting a GameServices component on a new node and writing a
 * minimal song into its record.
 */
#include "support/SessionFixture.h"

#include <memory>

#include "content/SongDataModel.h"
#include "platform/core/Node.h"
#include "session/GameServices.h"

namespace testsupport {

platform::Node* StartSession(const std::string& songName, const std::string& theme) {
    platform::Node* n = platform::Node::Create("GameServices");
    auto* services = n->AddComponent<GameServices>();
    if (!songName.empty()) SetSong(services->sessionData, songName, theme);
    return n;
}

// The component is dereferenced unchecked, so `services` must be a node that carries GameServices,
// such as one from StartSession.
PlaySession& RunOf(platform::Node* services) { return services->GetComponent<GameServices>()->run; }

void SetSong(SessionGameData& record, const std::string& songName, const std::string& theme) {
    auto song = std::make_shared<SongDataModel>();
    song->songName = songName;
    song->theme = theme;
    // The record gets a new song object on each call, so a song set earlier is replaced, not
    // edited.
    record.song = song;
}

}  // namespace testsupport
