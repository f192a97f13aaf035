/*
 * Points an engine's input and renderer at a window, or at nothing when it is null, and copies the
 * window's size into the shared Screen values.
 */
#include "platform/input/AttachWindow.h"

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

namespace platform {

void AttachWindow(Engine& engine, Window* window) {
    engine.GetSystem<InputSystem>().SetWindow(window);
    engine.GetSystem<Renderer>().SetDevice(window ? &window->device() : nullptr);
    // Detaching leaves the last size in Screen.
    if (window) {
        Screen::width = window->width();
        Screen::height = window->height();
    }
}

}  // namespace platform
