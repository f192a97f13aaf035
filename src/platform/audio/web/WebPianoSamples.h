#pragma once
// The piano notes of songs without a recording, in the browser: one small Ogg file per pitch
// (21.ogg ... 108.ogg, 2.5 MB in all), fetched from the content folder beside the page after the
// first frame, a few at a time, and kept in the data directory so a later visit reads them from
// storage. "Piano/N" answers from that folder; a note not yet there gives nothing, and once the set
// is complete the sound cache is cleared so the next song finds every note.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

class HttpRequest;

class WebPianoSamples : public Component {
public:
    static constexpr int kLowest = 21;
    static constexpr int kHighest = 108;
    static constexpr int kParallel = 6;

    // baseUrl ends with a slash; cacheDir is made if missing.
    void Begin(std::string baseUrl, std::string cacheDir);
    void Update() override;
    void OnDestroy() override;

    bool begun() const { return begun_; }
    // How much of the set is in storage, 0..100.
    int percent() const {
        const int all = kHighest - kLowest + 1;
        return static_cast<int>(100 * (all - waiting_.size() - running_.size()) / all);
    }
    bool ready() const { return begun_ && waiting_.empty() && running_.empty(); }
    int fetched() const { return fetched_; }
    int failed() const { return failed_; }
    std::string PathOf(int pitch) const;

private:
    void InstallProvider();

    struct Running {
        int pitch;
        std::shared_ptr<HttpRequest> request;
    };
    std::string baseUrl_;
    std::string cacheDir_;
    std::vector<int> waiting_;
    std::vector<Running> running_;
    bool begun_ = false;
    bool announced_ = false;
    int fetched_ = 0;
    int failed_ = 0;
};

}  // namespace platform
