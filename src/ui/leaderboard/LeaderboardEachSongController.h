#pragma once
// "LeaderboardEachSong": the ranking of the song handed over as the screen's data, in the backend's
// order. Data that is not a song is ignored; back returns to the song list.
#include <any>
#include <memory>

#include "platform/screens/ScreenController.h"

namespace platform {
class Node;
class Text;
}  // namespace platform
class LeaderboardEachSongScrollView;
class SongDataModel;

class LeaderboardEachSongController : public platform::ScreenController {
public:
    LeaderboardEachSongScrollView* scrollCtrl = nullptr;
    platform::Node* loading = nullptr;
    platform::Node* list = nullptr;
    platform::Text* songNameTxt = nullptr;

    void OnEnable() override;
    void OnSet(const std::any& data) override;
    void OnKeyBack() override;

    // The song in a screen's data: a record, a shared or a plain pointer to one; null otherwise.
    static const SongDataModel* SongOf(const std::any& data);

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
