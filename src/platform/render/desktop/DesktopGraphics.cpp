#include "platform/render/desktop/DesktopGraphics.h"

#include "platform/render/desktop/SdlFontEngine.h"
#include "platform/render/desktop/SdlImageCodec.h"

namespace platform {

void InstallDesktopGraphics() {
    // Never freed: textures and fonts may be used until exit, and SDL_ttf must outlive them.
    static SdlFontEngine* fonts = new SdlFontEngine();
    static SdlImageCodec* images = new SdlImageCodec();
    FontEngine::SetCurrent(fonts);
    ImageCodec::SetCurrent(images);
}

}  // namespace platform
