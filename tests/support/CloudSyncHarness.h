#pragma once
// The profile store with the cloud sync installed, a stand-in Facebook login and a confirm popup
// that answers as told; used with the fake backend and with the real one.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "content/MainThread.h"
#include "online/StandInFacebook.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/storage/FileHelper.h"
#include "session/ProfileSync.h"
#include "session/UserDataHelper.h"
#include "support/TempDir.h"
#include "ui/ConfirmPopupData.h"

struct CloudSyncHarness {
    // The store's "no profile yet" line and the sync's error lines are expected here.
    struct QuietLog {
        QuietLog() { platform::Log::SetPrinting(false); }
        ~QuietLog() { platform::Log::SetPrinting(true); }
    } quiet;
    TempDataDir dir;
    platform::Engine engine;
    UserDataHelper* store = nullptr;
    StandInFacebook facebook;
    ProfileSync sync{facebook};
    std::vector<ConfirmPopupData> popups;
    std::optional<bool> popupAnswer = true;  // none: leave the popup open
    std::vector<bool> outcomes;              // every callback answer, in order

    CloudSyncHarness() {
        platform::Node* services = platform::Node::Create("Services");
        services->AddComponent<gc::MainThread>();
        store = services->AddComponent<UserDataHelper>();
        store->Init();
        engine.Frame();  // the new profile takes the device id on the dispatcher's pass
        UserDataHelper::cloud = &sync;
        ProfileSync::showConfirm = [this](const std::string& title, const std::string& message,
                                          std::function<void(bool)> answer, bool isConfirm) {
            ConfirmPopupData data(title, message, std::move(answer), isConfirm);
            popups.push_back(data);
            if (popupAnswer && data.onConfirmPopUpResponse) data.onConfirmPopUpResponse(*popupAnswer);
        };
    }
    ~CloudSyncHarness() {
        UserDataHelper::cloud = nullptr;
        ProfileSync::showConfirm = nullptr;
    }

    UserDataModel& live() { return *store->user_data; }
    UserDataModel Stored() const {
        auto p = platform::FileHelper::LoadObjectFromLocal<UserDataModel>(UserDataHelper::PROFILE_KEY);
        return p ? *p : UserDataModel{};
    }
    ProfileCloud::ResponseCallback Record() {
        return [this](bool ok) { outcomes.push_back(ok); };
    }
    void LogIn(const FBProfile& who) {
        facebook.profile = who;
        store->LogInWithFacebook(Record());
    }
    void Pump(int frames = 3) {
        for (int i = 0; i < frames; ++i) engine.Frame();
    }
    void GoToBackground() {
        engine.SetApplicationPaused(true);
        engine.SetApplicationPaused(false);
    }
};
