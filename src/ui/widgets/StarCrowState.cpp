/*
 * A count of zero or less dims every image; null entries are skipped.
 */
#include "ui/widgets/StarCrowState.h"

#include "platform/render/Image.h"

void StarCrowState::ShowState(int count) {
    for (size_t i = 0; i < rdr.size(); ++i)
        if (rdr[i]) rdr[i]->sprite = static_cast<int>(i) < count ? sActive : sInactive;
}
