#pragma once
// A running session service with a song in its run record, for tests of the play screen, and songs
// for other run records.
#include <string>

namespace platform {
class Node;
}
class PlaySession;
class SessionGameData;

namespace testsupport {

// The service's node (destroy it to end the session); the song is set when `songName` is not empty.
platform::Node* StartSession(const std::string& songName = {}, const std::string& theme = {});
// The run of the service started on `services`.
PlaySession& RunOf(platform::Node* services);
// Gives `record` a song of that name and theme.
void SetSong(SessionGameData& record, const std::string& songName, const std::string& theme = {});

}  // namespace testsupport
