/*
 * Turns tapped rows into piano notes in two stages. When a chart is announced, OnNoteParsed fills
 * a table from pitch to sample; later each tap walks its row's notes and PlaySound looks the
 * sample up there and hands it to a voice from the pool built in Awake. Both stages arrive through
 * static events, which OnDestroy must leave because they are registered under this object's
 * address.
 */
#include "gameplay/sound/SoundFontPlayer.h"

#include <cmath>
#include <string>

#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/TileData.h"
#include "platform/assets/AudioResources.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Format.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"

// A note at 2.5 s in a row at 2.0 s sounds 0.4 s after the tap at speed 1.25, since the gap
// shrinks as the loop speeds up.
double SoundFontPlayer::NoteDelay(const NoteData& note, const NoteGroup& row, float speedFactor) {
    return std::fabs(note.timeAppear - row.timeAppearGroup) / speedFactor;
}

void SoundFontPlayer::Awake() {
    aus.clear();
    aus.reserve(static_cast<size_t>(maxPool));
    for (int32_t i = 0; i < maxPool; ++i) {
        auto* s = platform::Node::Create(std::to_string(i), node())->AddComponent<platform::AudioSource>();
        s->playOnAwake = false;  // a voice sounds only for a tapped note; it does not loop (the default)
        aus.push_back(s);
    }
    TileData::OnTileTapped.Add(this, [this](TileData& tile) { OnTileTapped(tile); });
    GamePlayCtrl::OnNoteParsed.Add(this, [this](const std::vector<NoteGroup>& rows) { OnNoteParsed(rows); });
}

void SoundFontPlayer::OnDestroy() {
    TileData::OnTileTapped.Remove(this);
    GamePlayCtrl::OnNoteParsed.Remove(this);
}

void SoundFontPlayer::OnNoteParsed(const std::vector<NoteGroup>& rows) {
    // Starts from an empty table, so samples that only the previous chart used are let go.
    dic_clip = {};
    for (const NoteGroup& row : rows) {
        if (!row.notes) continue;
        for (NoteRef note : *row.notes) {
            if (!note || dic_clip.contains(note->pitch)) continue;
            // Kept even when nothing was found: the pitch stays silent without another look-up.
            dic_clip[note->pitch] =
                platform::AudioResources::Load(platform::Format("Piano/{0}", note->pitch));
        }
    }
}

float SoundFontPlayer::SpeedFactor() const {
    return GamePlayCtrl::instance ? GamePlayCtrl::instance->speedAddToLoop : 1.0f;
}

void SoundFontPlayer::OnTileTapped(TileData& tile) {
    const NoteGroup* row = tile.noteData;
    if (!row || !row->notes || row->notes->empty()) return;
    const float speed = SpeedFactor();
    for (NoteRef note : *row->notes)
        if (note) PlaySound(note->pitch, 0.0f, note->volume, NoteDelay(*note, *row, speed));
}

void SoundFontPlayer::PlaySound(int32_t pitch, float duration, float volume, double delay) {
    (void)duration;
    auto it = dic_clip.find(pitch);
    if (it == dic_clip.end() || !it->second || aus.empty()) return;
    platform::AudioSource* voice = nullptr;
    for (platform::AudioSource* s : aus)
        if (!s->isPlaying()) {
            voice = s;
            break;
        }
    // With every voice busy, a random one is cut off, so a dense passage loses an older note and
    // not the one just tapped.
    if (!voice) {
        voice = aus[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(aus.size())))];
        if (voice->isPlaying()) voice->Stop();
    }
    voice->SetVolume(volume);
    voice->SetClip(it->second);
    // The voice's pitch follows the same factor that shortened the delay.
    voice->SetPitch(SpeedFactor());
    // Offsets of up to a millisecond start at once, which covers the notes that lie on the row's
    // own time.
    if (delay <= 0.001)
        voice->Play();
    else
        voice->PlayDelayed(static_cast<float>(delay));
}
