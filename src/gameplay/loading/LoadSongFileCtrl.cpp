/*
 * Fetches a song's recording and its chart side by side and starts the game once both are ready.
 * Start takes the song from the session and calls DownLoadSongData; each completion handler checks
 * its file, passes it to the gameplay controller and sets stepSong or stepMid, and OnStepCompleted
 * waits for the pair. A failure shows the error group, and TryDownloadAgain then requests only the
 * part still lacking. Files that prove unusable are removed from the cache first, so that a retry
 * does not read them again.
 */
#include "gameplay/loading/LoadSongFileCtrl.h"

#include <algorithm>
#include <span>

#include "content/Localization.h"
#include "content/SongDataModel.h"
#include "content/SoundFx.h"
#include "gameplay/sound/AudioPlayer.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "platform/audio/AudioDecoders.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "platform/storage/File.h"
#include "session/GameServices.h"

using platform::Log;

namespace {

std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks counts as empty, so a blank address is treated as no recording.
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

}  // namespace

void LoadSongFileCtrl::Start() {
    // The home screen's music gives way to the run's.
    if (SoundFx::instance) SoundFx::instance->StopBGSong();
    // The number of entries also sets how much of the bar each file may fill, here one half.
    dic_progress = {{"mp3", 0.0f}, {"midi", 0.0f}};
    if (fill) fill->SetFillAmount(0.0f);
    if (groupDownLoadError) groupDownLoadError->SetActive(false);
    GameServices* services = GameServices::instance;
    song_ = services ? services->sessionData.song : nullptr;
    if (!song_) {
        Log::Error("LoadSongFileCtrl: the run has no song");
        ShowError(kBadSongFileText);
        return;
    }
    // A song without a recording address needs only its chart: its recording step is marked done
    // at once, and the controller is told through isSongMidi.
    isSongMidi = Trim(song_->urlSongFile.get()).empty();
    if (isSongMidi) stepSong = true;
    DownLoadSongData(*song_);
}

// Requests and decodes may finish after this object is gone. They hold a weak reference to alive_
// and test the pointer inside it, so nulling it turns them into no-ops.
void LoadSongFileCtrl::OnDestroy() { *alive_ = nullptr; }

void LoadSongFileCtrl::DownLoadSongData(const SongDataModel& song) {
    if (groupDownLoadError) groupDownLoadError->SetActive(false);
    // A retry pressed before the delayed removal has run must not find the rejected file still in
    // the cache.
    DiscardNow();
    const std::string key = WebRequest::SongKey(song);
    // Files shipped with the game are put in the cache before the requests are made.
    CheckAndCacheEmbedFile(WebRequest::CombineFileSong(key, "mp3"));
    CheckAndCacheEmbedFile(WebRequest::CombineFileSong(key, "mid"));
    WebRequest* web = WebRequest::instance;
    if (!web) {
        Log::Error("LoadSongFileCtrl: no web requests in the scene");
        ShowError(kDownloadFailedText);
        return;
    }
    std::weak_ptr<LoadSongFileCtrl*> alive = alive_;
    // Wraps a member function as a callback that runs only while this object lives.
    auto guarded = [alive](auto member) {
        return [alive, member](auto arg) {
            if (auto self = alive.lock(); self && *self) ((*self)->*member)(std::move(arg));
        };
    };
    // A part already finished or still on its way is skipped, so repeated retries cannot double a
    // download.
    if (!stepSong && !mp3InFlight_) {
        mp3InFlight_ = true;
        web->OnRequestFile(song.urlSongFile.get(), key, "mp3", guarded(&LoadSongFileCtrl::OnProgressMp3),
                           guarded(&LoadSongFileCtrl::OnCompletedMp3), "");
    }
    if (!stepMid && !midiInFlight_) {
        midiInFlight_ = true;
        web->OnRequestFile(song.urlMidiFile.get(), key, "mid", guarded(&LoadSongFileCtrl::OnProgressMidi),
                           guarded(&LoadSongFileCtrl::OnCompletedMidi), "");
    }
}

void LoadSongFileCtrl::CheckAndCacheEmbedFile(const std::string& fileName) {
    if (GameServices* services = GameServices::instance) services->CacheEmbedFile(fileName);
}

void LoadSongFileCtrl::OnUpdateProgressUI(const std::string& key, float progress) {
    auto it = dic_progress.find(key);
    if (it == dic_progress.end()) return;
    // With two files, progress 0.5 is a share of 0.25; if 0.1 was counted before, the bar grows by
    // 0.15. A share below the last one is ignored, so the bar never moves back when a retry starts
    // over.
    const float share = std::clamp(progress / static_cast<float>(dic_progress.size()), 0.0f, 1.0f);
    if (share < it->second) return;
    if (fill) fill->SetFillAmount(fill->fillAmount() + (share - it->second));
    it->second = share;
}

void LoadSongFileCtrl::OnCompletedMp3(std::optional<WebRequest::RequestResult> w) {
    if (!w || !w->request) {
        mp3InFlight_ = false;
        ShowError(kDownloadFailedText);
        return;
    }
    // Still in flight while it decodes, so a retry does not start a second download.
    std::weak_ptr<LoadSongFileCtrl*> alive = alive_;
    platform::AudioDecoders::DecodeBytesAsync(w->request->bytes(), w->request->url(),
                                              [alive](platform::Expected<platform::AudioClipPtr> clip) {
                                                  if (auto self = alive.lock(); self && *self)
                                                      (*self)->OnDecodedMp3(std::move(clip));
                                              });
}

void LoadSongFileCtrl::OnDecodedMp3(platform::Expected<platform::AudioClipPtr> clip) {
    mp3InFlight_ = false;
    if (!clip || !*clip) {
        // Cached or served bytes that are no recording: fetch them afresh on retry.
        Log::Error("LoadSongFileCtrl: the recording does not decode" +
                   (clip ? std::string() : ": " + clip.error()));
        DiscardCachedFile(WebRequest::CombineFileSong(WebRequest::SongKey(*song_), "mp3"));
        ShowError(kBadSongFileText);
        return;
    }
    if (GamePlayCtrl* ctrl = GamePlayCtrl::instance; ctrl && ctrl->audioPlayer)
        ctrl->audioPlayer->OnInit(*clip);
    stepSong = true;
    OnStepCompleted();
}

void LoadSongFileCtrl::OnCompletedMidi(std::optional<WebRequest::RequestResult> w) {
    // Cleared at once, unlike the recording's flag, because the chart is parsed within this call.
    midiInFlight_ = false;
    if (!w) {
        ShowError(kDownloadFailedText);
        return;
    }
    GamePlayCtrl* ctrl = GamePlayCtrl::instance;
    if (!ctrl) {
        Log::Error("LoadSongFileCtrl: no gameplay controller for the MIDI file");
        return;
    }
    const std::string& bytes = w->request->bytes();
    // A view into the request's bytes, not a copy; it holds good because `w` lives until the end
    // of this function.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    platform::Status built =
        ctrl->OnInitMidiFile(std::span(data, bytes.size()), song_->tickPerTile, isSongMidi);
    // A file that parses but yields no rows is handled as a failure too.
    if (built && ctrl->list_group_notes.empty()) built = platform::MakeError("the chart has no rows");
    if (!built) {
        // A file that never gives a chart would otherwise leave a blank play field; the cached copy
        // goes so that a retry downloads it again.
        Log::Error("LoadSongFileCtrl: " + song_->songName.get() + ": " + built.error());
        DiscardCachedFile(WebRequest::CombineFileSong(WebRequest::SongKey(*song_), "mid"));
        ShowError(kBadSongFileText);
        return;
    }
    stepMid = true;
    OnStepCompleted();
}

void LoadSongFileCtrl::OnStepCompleted() {
    // The files may finish in either order; started_ keeps the game from being started twice.
    if (!stepSong || !stepMid || started_) return;
    started_ = true;
    // Closes what the shares left open, such as the half of a recording that was never requested.
    if (fill) fill->SetFillAmount(1.0f);
    if (GamePlayCtrl* ctrl = GamePlayCtrl::instance) ctrl->OnGamePlayStart();
    node()->SetActive(false);
}

void LoadSongFileCtrl::TryDownloadAgain() {
    if (song_) DownLoadSongData(*song_);
}

void LoadSongFileCtrl::BackToHome() {
    if (GameServices* services = GameServices::instance) services->GoHome();
}

void LoadSongFileCtrl::DiscardCachedFile(const std::string& fileName) {
    discard_.push_back(fileName);
    // The name is queued and removed one frame later, or sooner if a retry calls DiscardNow;
    // whichever comes second finds the list empty.
    StartCoroutine(DiscardLater());
}

platform::Task LoadSongFileCtrl::DiscardLater() {
    // The fetch keeps its download only after handing it over.
    co_await platform::NextFrame{};
    DiscardNow();
}

void LoadSongFileCtrl::DiscardNow() {
    for (const std::string& name : discard_) platform::File::Remove(WebRequest::GetLocalPath(name));
    discard_.clear();
}

bool LoadSongFileCtrl::errorShown() const { return groupDownLoadError && groupDownLoadError->activeSelf(); }

void LoadSongFileCtrl::ShowError(const std::string& line) {
    // `line` only selects between two messages: anything other than kBadSongFileText shows the
    // download failure.
    if (errorText)
        errorText->SetText(line == kBadSongFileText
                               ? Localization::Get("song.bad_file", kBadSongFileText)
                               : Localization::Get("download.failed", kDownloadFailedText));
    if (groupDownLoadError) groupDownLoadError->SetActive(true);
}
