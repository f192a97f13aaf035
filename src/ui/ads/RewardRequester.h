#pragma once
// Tells which on-screen instance asked for a rewarded ad. Every instance of a reward button shares
// its request id, so the id alone would grant one watched ad once per instance on screen; the
// request's payload (handed back untouched with every event) carries the asker's own token too.
#include <memory>
#include <string>

#include "online/ads/AdsData.h"

class RewardRequester {
public:
    AdsDataPtr Request(const std::string& id, const std::string& placement) const {
        return std::make_shared<AdsData>(id, placement, token_);
    }
    // True for an event of a request this instance made under `id`.
    bool Asked(const AdsDataPtr& data, const std::string& id) const {
        if (!data || data->id != id) return false;
        const auto* token = std::any_cast<std::shared_ptr<const char>>(&data->data);
        return token && *token == token_;
    }

private:
    std::shared_ptr<const char> token_ = std::make_shared<const char>(0);
};
