/*
 * Registers decoders, a pitch stage factory and a provider of piano notes with the portable audio
 * classes, which then call back into them on demand. A separate function picks the output device,
 * trying PulseAudio first where the environment allows and falling back to SDL if that fails.
 */
#include "platform/audio/desktop/DesktopAudio.h"

#include <charconv>
#include <filesystem>
#include <memory>

#include "platform/assets/AudioResources.h"
#include "platform/audio/AudioDecoders.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/PitchShifter.h"
#include "platform/audio/desktop/Mp3Decoder.h"
#include "platform/audio/desktop/PianoSampleBank.h"
#include "platform/audio/desktop/PulseAudioDevice.h"
#include "platform/audio/desktop/SdlAudioDevice.h"
#include "platform/audio/desktop/SoundTouchPitchShifter.h"
#include "platform/audio/desktop/VorbisDecoder.h"
#include "platform/core/Environment.h"
#include "platform/core/Log.h"

namespace platform {

void InstallDesktopAudio(const std::string& dataDir) {
    AudioDecoders::Register("mp3", &Mp3Decoder::LooksLikeMp3, &Mp3Decoder::Decode);
    AudioDecoders::Register("ogg", &VorbisDecoder::LooksLikeOgg, &VorbisDecoder::Decode);
    PitchShifter::SetFactory([](int rate, int maxBlock) -> std::unique_ptr<PitchShifter> {
        return std::make_unique<SoundTouchPitchShifter>(rate, maxBlock);
    });
    // The cache folder names the render settings, so changing them never reuses old notes.
    const std::string cache = dataDir.empty() ? std::string() : dataDir + "/cache/piano-fluidr3-48k-v2";
    // With an empty path the bank neither reads nor writes files and renders the note on each
    // request.
    auto bank = std::make_shared<PianoSampleBank>(cache);
    // The build puts the game's sounds next to the program.
    std::error_code ec;
    // Where this link can't be read, ec is set and the asset root stays as it was.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && AudioResources::assetRoot().empty() &&
        std::filesystem::is_directory(exe.parent_path() / "assets"))
        AudioResources::SetAssetRoot((exe.parent_path() / "assets").string());
    // The lambda holds a shared pointer, so the bank lives as long as the provider does.
    AudioResources::SetProvider("Piano/", [bank](std::string_view rest) -> AudioClipPtr {
        int pitch = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pitch);
        // The whole rest must be a number: "60" asks for pitch 60, while "60.wav" or an empty rest
        // finds no clip.
        if (ec != std::errc() || end != rest.data() + rest.size()) return nullptr;
        return bank->Get(pitch);
    });
}

Status UseSoundCard(AudioSystem& audio) {
    const std::string driver = EnvText("SDL_AUDIODRIVER");
    if ((driver.empty() || driver == "pulseaudio") && EnvText("TILES_AUDIO_PULSE") != "0") {
        Status pulse = audio.SetDevice(std::make_unique<PulseAudioDevice>());
        if (pulse) return pulse;
        // A PulseAudio failure is only logged; the caller sees the status of the SDL attempt.
        Log::Debug(pulse.error() + "; trying SDL's drivers");
    }
    return audio.SetDevice(std::make_unique<SdlAudioDevice>());
}

}  // namespace platform
