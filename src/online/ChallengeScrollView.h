#pragma once
// The challenge table's rows for the list view: one row of height 180 per entry, each filled by
// ItemChallenge::ItemUpdate.
#include <vector>

#include "online/ChallengeData.h"
#include "platform/core/Component.h"

class ChallengeScrollView : public platform::Component {
public:
    static constexpr float kRowHeight = 180;

    std::vector<ChallengeItemModel> challengeItems;
    int reloads = 0;  // how often the rows were reloaded from the top

    // Stores the rows and shows them from the top.
    void ReloadData(std::vector<ChallengeItemModel> items);
    int GetNumberOfCells() const { return static_cast<int>(challengeItems.size()); }
    float GetCellViewSize(int dataIndex) const;
};
