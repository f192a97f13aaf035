/*
 * Keeps one process-wide factory under a mutex; the lock stays held while the factory runs, so a
 * factory must not call Make or SetFactory itself.
 */
#include "platform/audio/PitchShifter.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
PitchShifter::Factory g_factory;
}  // namespace

void PitchShifter::SetFactory(Factory factory) {
    std::lock_guard lock(g_mutex);
    g_factory = std::move(factory);
}

std::unique_ptr<PitchShifter> PitchShifter::Make(int sampleRate, int maxBlock) {
    std::lock_guard lock(g_mutex);
    return g_factory ? g_factory(sampleRate, maxBlock) : nullptr;
}

}  // namespace platform
