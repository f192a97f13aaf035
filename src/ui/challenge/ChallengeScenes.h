#pragma once
// The challenge's scenes: the screen "Challenge" with its table, the popup "PopUpChallenge" and the
// table's row template.
void RegisterChallengeScenes();
void UnregisterChallengeScenes();
