/*
 * Turns the zero-based index into a place counted from one: 2 shows "3".
 */
#include "online/ChallengeMe.h"

void ChallengeMe::InitMe(int index, const std::string& name, int32_t score) {
    if (indexTxt) indexTxt->SetText(std::to_string(index + 1));
    if (nameTxt) nameTxt->SetText(name + ": " + std::to_string(score));
}
