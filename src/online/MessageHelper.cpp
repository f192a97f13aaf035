/*
 * Connects the component to the messaging service for as long as it lives. Start either registers
 * the handlers at once or waits for OnInited, and OnDestroy undoes whichever was done. Topic and
 * send calls go straight to the service and need no registration.
 */
#include "online/MessageHelper.h"

#include <atomic>

#include "content/MainThread.h"
#include "online/AnalyticBase.h"
#include "online/Analytic_Firebase.h"
#include "platform/core/Log.h"
#include "platform/storage/PlayerPrefs.h"

namespace {
// The registration runs on the app services' thread when they report ready late.
std::atomic<bool> pushFailureReported{false};
}  // namespace

void MessageHelper::ResetForTesting() { pushFailureReported = false; }

void MessageHelper::Start() {
    if (AnalyticBase::isInited) {
        OnInitializeFirebase();
        return;
    }
    // Removing first keeps a repeated Start from leaving two subscriptions for this object.
    Analytic_Firebase::OnInited.Remove(this);
    Analytic_Firebase::OnInited.Add(this, [this] { OnInitializeFirebase(); });
}

void MessageHelper::OnDestroy() {
    Analytic_Firebase::OnInited.Remove(this);
    // The handlers capture this, so they must not outlive the component. One that never registered
    // leaves the service's handlers alone.
    if (registered_) platform::Messaging::Current().RemoveHandlers();
}

void MessageHelper::OnInitializeFirebase() {
    platform::Status st = platform::Messaging::Current().RegisterHandlers(
        [this](const std::string& token) { OnTokenReceived(token); },
        [this](const platform::PushMessage& m) { OnMessageReceived(m); });
    if (st) {
        registered_ = true;
        return;
    }
    // The exchange returns the previous value, so only the first failure logs, even when several
    // threads or components fail together.
    if (!pushFailureReported.exchange(true))
        platform::Log::Warning("Error while register FirebaseMessaging events: " + st.error());
}

void MessageHelper::OnTokenReceived(const std::string& token) {
    (void)token;  // not kept: the game sends no message to one device
    gc::MainThread::Do([] {});
}

void MessageHelper::OnMessageReceived(const platform::PushMessage& message) {
    platform::Log::Debug("FB Received a new message from: " + message.from);
}

std::string MessageHelper::GetToken() const {
    if (!pushToken.empty()) return pushToken;
    return platform::PlayerPrefs::GetString(kPushPrefKey, "");
}

// A failure reaches only the debug log: the caller gets no result and nothing here retries.
void MessageHelper::Subcribe(const std::string& pushType) {
    if (auto st = platform::Messaging::Current().Subscribe(pushType); !st)
        platform::Log::Debug("push subscribe " + pushType + ": " + st.error());
}

void MessageHelper::UnSubcribe(const std::string& pushType) {
    if (auto st = platform::Messaging::Current().Unsubscribe(pushType); !st)
        platform::Log::Debug("push unsubscribe " + pushType + ": " + st.error());
}

void MessageHelper::Send(const platform::PushMessage& message) {
    if (auto st = platform::Messaging::Current().Send(message); !st)
        platform::Log::Debug("push send: " + st.error());
}
