/*
 * Gives ad tests a ready scene in which everything the ad code reports can be read back from plain
 * vectors. SetUp hooks the static callbacks, the test calls Build to make and switch on the node,
 * RunUntil moves game time forward, and TearDown takes it all apart. Expectations are then checked
 * against seen, notices and the analytics lines. The node, admob, manager and analytics pointers
 * are null until Build has run.
 */
#pragma once
// An ad manager with one network-backed provider over the scripted ad network, an analytics hub that
// records every event, and a listener on the manager's events; the notice is recorded, not shown.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "content/MainThread.h"
#include "online/AnalyticBase.h"
#include "online/AnalyticHelper.h"
#include "online/ads/AdsManager.h"
#include "online/ads/Ads_Admob.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/net/HttpRequest.h"

namespace testsupport {

class RecordingAnalytic : public AnalyticBase {
public:
    std::vector<std::string> events;  // name, then each parameter, space-separated
    std::string id() const override { return "Recording"; }
    void HandleLogEvent(const std::string& name, const AnalyticParams& parameters) override {
        std::string line = name;
        for (const auto& v : parameters) line += " " + platform::AnalyticsValueText(v);
        events.push_back(line);
    }
};

struct AdsScene : testing::Test {
    platform::Engine engine;
    platform::ScriptedAdNetwork network;
    platform::Node* node = nullptr;
    Ads_Admob* admob = nullptr;
    AdsManager* manager = nullptr;
    RecordingAnalytic* analytics = nullptr;

    struct Seen {
        ADS_EVENT event;
        AdsDataPtr data;
    };
    std::vector<Seen> seen;  // what the screens were told
    std::vector<std::string> notices;

    void SetUp() override {
        // This flag, the offline switch and the two AdsManager hooks are static and outlive the
        // fixture, so TearDown has to put each one back for the next test.
        AnalyticBase::isInited = true;
        platform::Http::SetForcedOffline(false);
        AdsManager::OpenNotice = [this](const std::string& title, const std::string& message) {
            notices.push_back(title + ": " + message);
        };
        // The fixture's address is the key under which TearDown removes this listener; the lambda
        // captures it too, so it must not stay registered after the fixture is gone.
        AdsManager::OnAdsEvent.Add(this, [this](ADS_EVENT e, AdsDataPtr d) {
            seen.push_back({e, std::move(d)});
        });
    }
    void TearDown() override {
        // A test that never called Build has no node. The frame that follows runs while the
        // listener and notice hook are still set, so they still receive anything raised as the
        // node goes.
        if (node) platform::Destroy(node);
        engine.RunFrames(1);
        AdsManager::OnAdsEvent.Remove(this);
        AdsManager::OpenNotice = nullptr;
        AnalyticBase::isInited = false;
        platform::Http::SetForcedOffline(false);
    }

    void Build(int totalCache = 2, float delayRequest = 5.f) {
        node = platform::Node::Create("Ads");
        // Kept inactive while components are added and wired, so that the network, the config and
        // the provider list are all in place when the node is switched on at the end.
        node->SetActive(false);
        node->AddComponent<gc::MainThread>();
        analytics = node->AddComponent<RecordingAnalytic>();
        node->AddComponent<AnalyticHelper>()->analytics.push_back(analytics);
        admob = node->AddComponent<Ads_Admob>();
        admob->network = &network;
        AdsConfig config;
        config.name = "Admob";
        config.appIDAndroid = "app-1";
        config.interstitialID_Android = "unit-interstitial";
        config.rewardedID_Android = "unit-rewarded";
        config.totalCache = totalCache;
        config.delayRequest = delayRequest;
        admob->adsConfig = config;
        manager = node->AddComponent<AdsManager>();
        manager->adsItems.push_back(admob);
        node->SetActive(true);
    }

    // Runs game time up to `t` seconds since the scene was built (frames of 1/60 s).
    void RunUntil(float t) {
        // The small tolerance absorbs rounding in the summed 1/60 steps, so RunUntil(1) runs 60
        // frames and not 61. Time is absolute: RunUntil(5) then RunUntil(7) adds two seconds, and
        // an earlier time runs nothing.
        while (elapsed_ + 1e-4f < t) {
            engine.RunFrames(1);
            elapsed_ += 1.f / 60.f;
        }
    }

    std::vector<ADS_EVENT> SeenEvents() const {
        std::vector<ADS_EVENT> out;
        for (const auto& s : seen) out.push_back(s.event);
        return out;
    }

private:
    float elapsed_ = 0;
};

}  // namespace testsupport
