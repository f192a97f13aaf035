/*
 * Holds the installed messaging service and falls back to one that does nothing, so callers of
 * Current need no null check. The fallback returns an error from each operation that yields a
 * status.
 */
#include "platform/services/Messaging.h"

namespace platform {
namespace {

class UnavailableMessaging : public Messaging {
public:
    bool IsAvailable() const override { return false; }
    Status RegisterHandlers(TokenHandler, MessageHandler) override { return Unavailable(); }
    void RemoveHandlers() override {}
    Status Subscribe(const std::string&) override { return Unavailable(); }
    Status Unsubscribe(const std::string&) override { return Unavailable(); }
    Status Send(const PushMessage&) override { return Unavailable(); }

private:
    static Status Unavailable() { return MakeError("push messaging is not available in this build"); }
};

UnavailableMessaging noMessaging;
// Not owned: the service must stay alive while installed. Passing null to SetCurrent brings the
// fallback back.
Messaging* installedMessaging = nullptr;

}  // namespace

Messaging& Messaging::Current() { return installedMessaging ? *installedMessaging : noMessaging; }
void Messaging::SetCurrent(Messaging* messaging) { installedMessaging = messaging; }

}  // namespace platform
