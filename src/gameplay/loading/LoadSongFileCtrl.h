#pragma once
// The play screen's loading step: puts the run's song files in place (built-in copies into the
// cache, else cache or download), shows one progress bar for both, hands the recording and the MIDI
// bytes to the gameplay controller and starts the run once both are in. A file that fails, or a MIDI
// file that does not give a chart, shows the error panel with retry and back.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/WebRequest.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Expected.h"

namespace platform {
class Image;
class Node;
class Text;
}  // namespace platform
class GamePlayCtrl;
class SongDataModel;

class LoadSongFileCtrl : public platform::Component {
public:
    static constexpr const char* kDownloadFailedText =
        "The song could not be downloaded. Check the connection and try again.";
    static constexpr const char* kBadSongFileText =
        "This song's notes could not be read, so it cannot be played.";

    // Set up with the scene.
    platform::Node* groupDownLoadError = nullptr;
    platform::Image* fill = nullptr;
    platform::Text* errorText = nullptr;  // the panel's line; may be absent

    std::map<std::string, float> dic_progress;
    bool stepSong = false;
    bool stepMid = false;
    bool isSongMidi = false;

    void Start() override;
    void OnDestroy() override;

    void DownLoadSongData(const SongDataModel& song);
    void CheckAndCacheEmbedFile(const std::string& fileName);
    void OnProgressMp3(float p) { OnUpdateProgressUI("mp3", p); }
    void OnProgressMidi(float p) { OnUpdateProgressUI("midi", p); }
    void OnUpdateProgressUI(const std::string& key, float progress);
    void OnCompletedMp3(std::optional<WebRequest::RequestResult> w);
    void OnDecodedMp3(platform::Expected<platform::AudioClipPtr> clip);
    void OnCompletedMidi(std::optional<WebRequest::RequestResult> w);
    void OnStepCompleted();
    void TryDownloadAgain();
    void BackToHome();

    bool errorShown() const;

private:
    void ShowError(const std::string& line);
    // Drops a cached file that turned out unusable, so the next fetch downloads it again.
    void DiscardCachedFile(const std::string& fileName);
    platform::Task DiscardLater();
    void DiscardNow();
    std::vector<std::string> discard_;
    std::shared_ptr<const SongDataModel> song_;
    // A fetch still running is not asked for again by a retry.
    bool mp3InFlight_ = false;
    bool midiInFlight_ = false;
    bool started_ = false;
    // Fetch callbacks outlive the screen when the player leaves mid-download.
    std::shared_ptr<LoadSongFileCtrl*> alive_ = std::make_shared<LoadSongFileCtrl*>(this);
};
