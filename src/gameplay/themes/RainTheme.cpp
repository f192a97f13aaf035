/*
 * Switches on one prepared effect node at star 1 and another at star 4.
 */
#include "gameplay/themes/RainTheme.h"

#include "platform/core/Node.h"

void RainTheme::OnStarChange(int star) {
    if (star == 1 && effectStar1) effectStar1->SetActive(true);
    if (star == 4 && effectCrown1) effectCrown1->SetActive(true);
}
