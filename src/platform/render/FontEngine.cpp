#include "platform/render/FontEngine.h"

namespace platform {
namespace {
FontEngine* g_engine = nullptr;
}

FontEngine* FontEngine::Current() { return g_engine; }
void FontEngine::SetCurrent(FontEngine* engine) { g_engine = engine; }

}  // namespace platform
