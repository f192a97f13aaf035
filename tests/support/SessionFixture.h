#pragma once
// A running session service with a song in its run record, for tests of the play screen. Kept apart
// from the catalogue record's header, whose text type shares its name with the UI label.
#include <string>

namespace platform {
class Node;
}

namespace testsupport {

// The service's node (destroy it to end the session); the song is set when `songName` is not empty.
platform::Node* StartSession(const std::string& songName = {}, const std::string& theme = {});

}  // namespace testsupport
