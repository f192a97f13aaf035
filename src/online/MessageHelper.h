#pragma once
// Push messages: once analytics reports the app services ready, registers for the messaging
// service's token and message events. A message only gets its sender logged; no token is kept.
// Where the build has no messaging service, the first registration logs that once per process.
#include <string>

#include "platform/core/Component.h"
#include "platform/services/Messaging.h"

class MessageHelper : public platform::Component {
public:
    static constexpr const char* kPushPrefKey = "Firebase_Push";

    std::string pushToken;  // nothing sets it

    void Start() override;
    void OnDestroy() override;

    void OnInitializeFirebase();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const platform::PushMessage& message);
    void InitializeFirebase() {}

    // The token when one is kept, else the stored "Firebase_Push" (empty when absent).
    std::string GetToken() const;
    void Subcribe(const std::string& pushType);
    void UnSubcribe(const std::string& pushType);
    void Send(const platform::PushMessage& message);

    // Lets a test see the once-per-process line again.
    static void ResetForTesting();

private:
    bool registered_ = false;
};
