/*
 * Keeps the enabled catchers in the order they were enabled, so that the newest is current and
 * disabling it brings back the one before.
 */
#include "platform/input/BackgroundCatcher.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {
std::vector<BackgroundCatcher*>& Catchers() {
    static std::vector<BackgroundCatcher*> list;
    return list;
}
}  // namespace

void BackgroundCatcher::OnEnable() { Catchers().push_back(this); }
void BackgroundCatcher::OnDisable() { std::erase(Catchers(), this); }
BackgroundCatcher* BackgroundCatcher::Current() { return Catchers().empty() ? nullptr : Catchers().back(); }

}  // namespace platform
