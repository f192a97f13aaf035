/*
 * Holds the installed engine as a plain, non-owning pointer, and a generation counter that tells
 * texts when fonts have changed.
 */
#include "platform/render/FontEngine.h"

#include "platform/render/Font.h"

namespace platform {
namespace {
FontEngine* g_engine = nullptr;
unsigned g_generation = 0;
}  // namespace

FontEngine* FontEngine::Current() { return g_engine; }
void FontEngine::SetCurrent(FontEngine* engine) { g_engine = engine; }

void FontEngine::FontsChanged() {
    Font::RescanDefault();
    // Files are rescanned and failures forgotten before the generation moves on.
    if (g_engine) g_engine->ForgetMissingFiles();
    ++g_generation;
}
unsigned FontEngine::generation() { return g_generation; }

}  // namespace platform
