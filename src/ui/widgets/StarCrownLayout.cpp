/*
 * Picks the bar by star value: 3 lights three stars, 4 one crown, 6 three crowns.
 */
#include "ui/widgets/StarCrownLayout.h"

#include "platform/core/Node.h"
#include "ui/widgets/StarCrowState.h"

void StarCrownLayout::ShowStar(int star) {
    // Undoes an earlier HideStarBar, which switches off this same node.
    node()->SetActive(true);
    if (crownBar) crownBar->node()->SetActive(star > 3);
    if (starBar) starBar->node()->SetActive(star < 4);
    if (star < 4) {
        if (starBar) starBar->ShowState(star);
    } else if (crownBar) {
        crownBar->ShowState(star - 3);
    }
}

void StarCrownLayout::HideStarBar() { node()->SetActive(false); }
