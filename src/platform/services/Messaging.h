#pragma once
// The push-messaging service: token and message handlers, topics, sending. Handlers may be called
// off the main thread. Where no service is installed, the unavailable one answers: it reports itself
// unavailable and refuses to register.
#include <functional>
#include <string>

#include "platform/core/Expected.h"

namespace platform {

struct PushMessage {
    std::string from;
    std::string data;
};

class Messaging {
public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const PushMessage& message)>;

    virtual ~Messaging() = default;
    virtual bool IsAvailable() const = 0;
    // Replaces the handlers; an error when the service cannot take them.
    virtual Status RegisterHandlers(TokenHandler onToken, MessageHandler onMessage) = 0;
    virtual void RemoveHandlers() = 0;
    virtual Status Subscribe(const std::string& topic) = 0;
    virtual Status Unsubscribe(const std::string& topic) = 0;
    virtual Status Send(const PushMessage& message) = 0;

    // The installed service; the unavailable one when none is installed.
    static Messaging& Current();
    static void SetCurrent(Messaging* messaging);
};

}  // namespace platform
