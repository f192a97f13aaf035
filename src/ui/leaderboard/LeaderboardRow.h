#pragma once
// What the two leaderboard row views share: rank, name, level, score and picture of one player, and
// the medal look of the first three places. The rows differ only in the records they accept.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "online/IProfileModel.h"
#include "platform/listview/ListViewRow.h"

namespace platform {
class Image;
class Sprite;
class Text;
}  // namespace platform
class AvatarBox;
class ScrollText;
class VisualState;

class LeaderboardRow : public platform::ListViewRow {
public:
    platform::Text* index = nullptr;
    platform::Text* score = nullptr;
    platform::Text* level = nullptr;
    ScrollText* userName = nullptr;
    const IProfileModel* itemModel = nullptr;  // owned by the list shown
    int32_t m_index = 0;
    VisualState* visualState = nullptr;
    AvatarBox* avatarBox = nullptr;
    platform::Image* avatar = nullptr;
    std::shared_ptr<platform::Sprite> defaultAvatar;

    void ItemUpdate(const IProfileModel* model, int32_t position);
    void RefreshCellView() override;
    void OnChanged();

    // "Lv.{0}" with the level of `exp` (single precision, truncated).
    static std::string LevelText(int64_t exp);
    // A plain grey head and shoulders, shown until a player's picture arrives.
    static std::shared_ptr<platform::Sprite> DefaultAvatarSprite();

protected:
    struct Fill {
        std::string name;
        std::string score;
        std::string level;
        std::string pictureId;
    };
    // What this row shows of a record; none for a record it does not take.
    virtual std::optional<Fill> Read(const IProfileModel& model) const = 0;
    static std::optional<Fill> ReadFriend(const IProfileModel& model);

private:
    void Refresh();
};
