#pragma once
// One row of the challenge table: place, name, motto and score.
#include <optional>

#include "online/ChallengeData.h"
#include "platform/listview/ListViewRow.h"
#include "platform/render/Text.h"

class ItemChallenge : public platform::ListViewRow {
public:
    platform::Text* index = nullptr;
    platform::Text* name = nullptr;
    platform::Text* sub = nullptr;
    platform::Text* score = nullptr;
    std::optional<ChallengeItemModel> itemModel;
    int32_t m_index = 0;

    // Nothing happens without a model.
    void ItemUpdate(const ChallengeItemModel* model, int32_t rowIndex);
    void RefreshCellView() override;
};
