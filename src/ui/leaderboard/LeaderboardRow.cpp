/*
 * Draws one leaderboard entry: ItemUpdate stores the record and its position, and Refresh asks the
 * subclass's Read for the texts and picture id, then fills the widgets that are set. The record is
 * held by plain pointer, so the list must keep it alive while the row can refresh.
 */
#include "ui/leaderboard/LeaderboardRow.h"

#include "online/AvatarBox.h"
#include "online/FBProfile.h"
#include "platform/core/Format.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "platform/render/Text.h"
#include "session/FacebookManager.h"
#include "session/UserDataModel.h"
#include "ui/VisualState.h"
#include "ui/widgets/ScrollText.h"

std::string LeaderboardRow::LevelText(int64_t exp) {
    return platform::Format("Lv.{0}", static_cast<int64_t>(UserDataModel::LevelOfExp(exp)));
}

std::optional<LeaderboardRow::Fill> LeaderboardRow::ReadFriend(const IProfileModel& model) {
    // A friend record supplies only a name and an id here, so score and level show as "0" and
    // "Lv.0".
    if (const auto* f = dynamic_cast<const FBProfile*>(&model))
        return Fill{f->name, "0", platform::Format("Lv.{0}", 0), f->id};
    return std::nullopt;
}

std::shared_ptr<platform::Sprite> LeaderboardRow::DefaultAvatarSprite() {
    // Held weakly: rows share one sprite while someone owns it, and it is drawn again after the
    // last owner lets go.
    static std::weak_ptr<platform::Sprite> shared;
    if (auto s = shared.lock()) return s;
    constexpr int n = 64;
    platform::Bitmap b(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres scaled to the unit square, with x measured from the middle: x = 0
            // gives 0.5 / 64 - 0.5, about -0.492.
            const float fx = (x + 0.5f) / n - 0.5f, fy = (y + 0.5f) / n;
            // A circle of radius sqrt(0.035), about 0.19 of the picture's width.
            const bool head = fx * fx + (fy - 0.38f) * (fy - 0.38f) < 0.035f;
            // An ellipse centred on the edge fy = 1, so only half of it falls inside the picture.
            const bool body = fx * fx / 0.1f + (fy - 1.0f) * (fy - 1.0f) / 0.12f < 1.0f;
            uint8_t* p = b.At(x, y);
            const uint8_t v = head || body ? 235 : 170;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    auto s = platform::Sprite::FromBitmap(std::move(b), "DefaultAvatar");
    shared = s;
    return s;
}

void LeaderboardRow::ItemUpdate(const IProfileModel* model, int32_t position) {
    itemModel = model;
    m_index = position;
    Refresh();
}

void LeaderboardRow::RefreshCellView() { Refresh(); }
void LeaderboardRow::OnChanged() { Refresh(); }

void LeaderboardRow::Refresh() {
    // Positions count from 0: 0, 1 and 2 give states 1, 2 and 3, and position 3 gives 0, the plain
    // look.
    if (visualState) visualState->SetState(m_index < 3 ? m_index + 1 : 0);
    if (index) index->SetText(std::to_string(m_index + 1));
    if (!itemModel) return;
    const std::optional<Fill> fill = Read(*itemModel);
    if (!fill) return;
    if (userName) userName->SetText(fill->name);
    if (score) score->SetText(fill->score);
    if (level) level->SetText(fill->level);
    // A new address only: scrolling back to a row keeps the picture it has.
    const std::string url = FacebookManager::PictureUrl(fill->pictureId);
    if (avatarBox && avatarBox->currentUrl != url) {
        // The placeholder goes in before the new request, so a reused row does not show the
        // previous player's picture meanwhile.
        if (avatar) avatar->sprite = defaultAvatar;
        avatarBox->UpdateData(url);
    }
}
