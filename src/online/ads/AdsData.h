#pragma once
// One ad request. A screen makes one per show request (its caller string as `id`); a provider makes
// one per ad it loads into its cache (empty `id` until a show request claims it). Every event of an
// ad carries its record, so a screen knows its own events by `id` and gets its payload back.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace platform {
class Ad;
}

struct AdsData {
    std::string id;
    std::string placement;
    std::any data;       // the caller's payload, never read by the ad layer
    int32_t number = 0;  // in a cache record: the sequence number of the request that loaded it
    std::shared_ptr<platform::Ad> ads;  // in a cache record: the network's ad object

    AdsData() = default;
    AdsData(std::string id, std::string placement, std::any data = {})
        : id(std::move(id)), placement(std::move(placement)), data(std::move(data)) {}
};

// Records are shared: a queue holds a cache record until a show takes it, then the ad's own
// callbacks keep it for the events that follow. "None" is a null pointer.
using AdsDataPtr = std::shared_ptr<AdsData>;
