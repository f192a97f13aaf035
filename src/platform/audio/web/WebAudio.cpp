/*
 * Connects decoders for two formats and a pitch shifter factory to the shared AudioDecoders and
 * PitchShifter registries, through which other code reaches them.
 */
#include "platform/audio/web/WebAudio.h"

#include <memory>

#include "platform/audio/AudioDecoders.h"
#include "platform/audio/PitchShifter.h"
#include "platform/audio/desktop/SoundTouchPitchShifter.h"
#include "platform/audio/desktop/VorbisDecoder.h"
#include "platform/audio/web/BrowserMp3.h"

namespace platform {

void InstallWebAudio() {
    AudioDecoders::Register("mp3", &BrowserMp3::LooksLikeMp3, &BrowserMp3::DecodeDecoded);
    AudioDecoders::Register("ogg", &VorbisDecoder::LooksLikeOgg, &VorbisDecoder::Decode);
    // Each call builds a separate shifter that the caller owns.
    PitchShifter::SetFactory([](int rate, int maxBlock) -> std::unique_ptr<PitchShifter> {
        return std::make_unique<SoundTouchPitchShifter>(rate, maxBlock);
    });
}

}  // namespace platform
