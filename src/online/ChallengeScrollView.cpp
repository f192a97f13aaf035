#include "online/ChallengeScrollView.h"

void ChallengeScrollView::ReloadData(std::vector<ChallengeItemModel> items) {
    challengeItems = std::move(items);
    ++reloads;
}

float ChallengeScrollView::GetCellViewSize(int dataIndex) const {
    (void)dataIndex;
    return kRowHeight;
}
