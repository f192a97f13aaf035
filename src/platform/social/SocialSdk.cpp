/*
 * Keeps one process-wide pointer to the SDK, without owning what it points to.
 */
#include "platform/social/SocialSdk.h"

namespace platform {

namespace {
SocialSdk* current = nullptr;
}

SocialSdk* SocialSdk::Current() { return current; }
void SocialSdk::SetCurrent(SocialSdk* sdk) { current = sdk; }

}  // namespace platform
