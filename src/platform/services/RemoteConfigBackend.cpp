/*
 * Holds the process-wide pointer to the current remote configuration back end and gives dependency
 * states their names as text.
 */
#include "platform/services/RemoteConfigBackend.h"

#include <atomic>

namespace platform {
namespace {
// Atomic, so threads can read it while it is being set. It does not own the back end, which must
// outlive its use through Current().
std::atomic<RemoteConfigBackend*> g_backend{nullptr};
}

RemoteConfigBackend* RemoteConfigBackend::Current() { return g_backend.load(); }
void RemoteConfigBackend::SetCurrent(RemoteConfigBackend* backend) { g_backend.store(backend); }

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value that matches no case, such as a number cast to the enum.
    return "UnavailableOther";
}

}  // namespace platform
