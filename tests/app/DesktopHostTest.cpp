/*
 * Runs the desktop host's frame loop in a small hidden window and checks how many frames it ran
 * and what picture it left. Each case opens its own host, builds a scene of one camera with a red
 * background and a frame counter, and ends the loop by a frame limit or through the callback.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/DesktopHost.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/storage/File.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
struct FrameCounter : Component {
    int frames = 0;
    void Update() override { ++frames; }
};
}  // namespace

// However the loop ends (a frame limit, or the command saying stop), the screenshot is the scene.
TEST(DesktopHost, RunsFramesUntilToldToStopAndKeepsThePictureOfTheLast) {
    // Has to be set before the host opens its window, since SDL picks its video driver when it
    // starts; the dummy one needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    struct Case {
        const char* what;
        int frames;
        int stopAfter;  // afterFrame returns false on this frame; 0: never
        bool shoot;
        int framesRun;
    } cases[] = {
        {"frame limit", 3, 0, true, 3},
        {"stopped by the command", 0, 2, true, 3},  // one more frame draws the picture
        {"no screenshot", 0, 2, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        SdlWindow::Options o;
        o.width = 64;
        o.height = 96;
        o.software = true;
        o.hidden = true;
        auto host = DesktopHost::Open(o);
        ASSERT_TRUE(host.ok()) << host.error();
        Node* cam = Node::Create("cam");
        cam->AddComponent<Camera>()->backgroundColor = {1, 0, 0, 1};
        auto* counter = cam->AddComponent<FrameCounter>();

        DesktopHost::RunOptions run;
        run.frames = c.frames;
        // Without a path no picture is taken, and the extra frame for it is not run either.
        if (c.shoot) run.screenshot = dir / "last.png";
        int calls = 0;
        // With stopAfter 2 the first call gives 1 < 2 and goes on, the second 2 < 2 and stops.
        // With 0 it never stops the loop, leaving that to the frame limit.
        run.afterFrame = [&] { return c.stopAfter == 0 || ++calls < c.stopAfter; };
        auto st = (*host)->Run(run);
        ASSERT_TRUE(st.ok()) << st.error();
        // The component counts scene updates, so the extra picture frame is included: 2 + 1 = 3
        // with a screenshot, 2 without.
        EXPECT_EQ(counter->frames, c.framesRun);
        if (!c.shoot) continue;
        auto png = File::ReadAll(dir / "last.png");
        ASSERT_TRUE(png.ok()) << png.error();
        auto picture = ImageCodec::Current()->Decode(*png);
        ASSERT_TRUE(picture.ok()) << picture.error();
        EXPECT_EQ(picture->width, 64);
        // (32, 48) is the middle of the 64 by 96 picture; loose limits are enough to tell red from
        // black or white.
        EXPECT_GT(picture->At(32, 48)[0], 200);  // the camera's red background
        EXPECT_LT(picture->At(32, 48)[2], 50);
    }
}
