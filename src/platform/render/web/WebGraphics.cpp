/*
 * Creates the font engine and image codec on the first call; later calls reuse the same statics
 * and set them current again.
 */
#include "platform/render/web/WebGraphics.h"

#include "platform/render/web/StbFontEngine.h"
#include "platform/render/web/StbImageCodec.h"

namespace platform {

void InstallWebGraphics() {
    static StbFontEngine* fonts = new StbFontEngine();
    static StbImageCodec* images = new StbImageCodec();
    FontEngine::SetCurrent(fonts);
    ImageCodec::SetCurrent(images);
}

}  // namespace platform
