/*
 * Fills one table row from a model and keeps a copy, so the row can be redrawn later without its
 * source.
 */
#include "online/ItemChallenge.h"

void ItemChallenge::ItemUpdate(const ChallengeItemModel* model, int32_t rowIndex) {
    if (!model) return;
    itemModel = *model;
    m_index = rowIndex;
    if (index) index->SetText(std::to_string(rowIndex + 1));
    if (name) name->SetText(model->name);
    if (sub) sub->SetText(model->sub);
    if (score) score->SetText(std::to_string(model->score));
}

void ItemChallenge::RefreshCellView() {
    if (itemModel) {
        // Copied first because ItemUpdate assigns to itemModel, which would otherwise be its own
        // source.
        const ChallengeItemModel model = *itemModel;
        ItemUpdate(&model, m_index);
    }
}
