#pragma once
// "AudioTest", for developers: plays a song's recording through the music group and changes its
// tempo (the playback rate), its key (the pitch stage) and a reverb amount while it plays, with the
// mixer's figures below — voices sounding, the pitch stage's delay and the device's underruns.
// Opened from the test panel or with `tiles audio-test`; its texts are not translated.
#include <memory>
#include <string>
#include <vector>

#include "content/SongDataModel.h"
#include "content/WebRequest.h"
#include "platform/screens/ScreenController.h"

namespace platform {
class AudioSource;
class Node;
class Text;
}  // namespace platform

class AudioTestScreen : public platform::ScreenController {
public:
    static constexpr const char* Name = "AudioTest";

    float rate = 1.0f;    // tempo: the source's playback rate
    float pitch = 1.0f;   // the pitch stage's factor ("MyPitch")
    float reverb = 0.0f;  // "MusicReverb"
    size_t songIndex = 0;

    platform::AudioSource* source = nullptr;
    platform::Text* songText = nullptr;
    platform::Text* valuesText = nullptr;
    platform::Text* figuresText = nullptr;
    platform::Text* playText = nullptr;

    // Songs of the catalogue that have a recording.
    std::vector<SongDataModel> songs;

    void OnShow() override;
    void OnHide() override;
    void OnKeyBack() override;
    void Update() override;
    void OnDestroy() override { *alive_ = nullptr; }

    void PickSong(int by);
    void TogglePlay();
    void ChangeRate(float by);
    void ChangePitch(float by);
    void ChangeReverb(float by);
    // The figures line as shown.
    std::string Figures() const;

    static platform::Node* Build(platform::Node* parent);

private:
    void OnRecording(int id, std::optional<WebRequest::RequestResult> w);
    void Apply();
    void ShowValues();
    int loading_ = -1;  // the song whose recording is coming
    // The fetch may end after the screen is gone.
    std::shared_ptr<AudioTestScreen*> alive_ = std::make_shared<AudioTestScreen*>(this);
};
