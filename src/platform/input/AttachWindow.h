#pragma once
// Wires a window to an engine: the renderer draws on its device and the input system reads its
// events. The window must outlive the engine's use of it (detach with a null window).
namespace platform {

class Engine;
class Window;

void AttachWindow(Engine& engine, Window* window);

}  // namespace platform
