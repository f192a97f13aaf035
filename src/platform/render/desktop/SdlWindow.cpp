/*
 * Opens an SDL2 window with a renderer and translates SDL's events into the program's own window
 * events. Open sets up video, window and renderer in that order and undoes the earlier steps when
 * a later one fails; the destructor releases them in reverse. Pump drains SDL's queue into a
 * pending list, and PollEvents pumps once more and hands that list over. Pointer positions and
 * sizes are reported in the renderer's output pixels, the same units the drawing device uses.
 */
#include "platform/render/desktop/SdlWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/ImageCodec.h"

namespace platform {
namespace {
Key MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_RETURN:
        // The keypad's Enter is folded into the main one, so receivers can't tell them apart.
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_SPACE:
            return Key::Space;
        default:
            // SDL's letter keycodes are the lowercase ASCII codes, so the range test makes the
            // cast to char lossless.
            if (k >= SDLK_a && k <= SDLK_z) return KeyForLetter(static_cast<char>(k));
            return Key::Unknown;
    }
}
}  // namespace

// Returns an error, with no window or video subsystem reference left behind, when a step fails.
// SDL counts subsystem initialisations, so each successful init here needs its one matching quit:
// on the error paths below or in the destructor.
Expected<std::unique_ptr<SdlWindow>> SdlWindow::Open(const Options& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return MakeError(std::string("SDL video: ") + SDL_GetError());
    // With no display SDL quietly falls back to a driver that shows nothing; a window nobody can
    // see is no window. Asking for such a driver by name (SDL_VIDEODRIVER) still works.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as not asked for, the same as an unset one.
    if (driver && (!asked || !*asked) &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return MakeError("no display to show it on");
    }
    // Touch and mouse are told apart by the events' ids; no mouse copies of touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // With high DPI allowed, the drawable may have more pixels than the window has units; Pump
    // converts between the two.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                     o.height, flags);
    if (!w) {
        // The message is copied before the cleanup calls, since SDL keeps one error buffer per
        // thread and later calls may overwrite it.
        std::string err = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return MakeError("SDL window: " + err);
    }
    // With software asked for, r starts null and goes straight to the fallback below without a
    // warning.
    SDL_Renderer* r = o.software ? nullptr : SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    if (!r) {
        if (!o.software)
            Log::Warning(std::string("no accelerated renderer, using software: ") + SDL_GetError());
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        std::string err = SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return MakeError("SDL renderer: " + err);
    }
    // The constructor is private, which std::make_unique can't reach, hence the plain new.
    std::unique_ptr<SdlWindow> win(new SdlWindow());
    win->window_ = w;
    // From here the device owns the renderer and the window object owns both, so no manual cleanup
    // follows.
    win->device_ = std::make_unique<SdlRenderDevice>(r);
    // SDL2 may start text input by itself when video starts on a desktop; it stays off until
    // SetTextInput(true).
    SDL_StopTextInput();
    return win;
}

SdlWindow::~SdlWindow() {
    // The device destroys its textures and renderer, which must happen while the window they draw
    // to still exists.
    device_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::width() const { return device_->width(); }
int SdlWindow::height() const { return device_->height(); }

std::string SdlWindow::rendererName() const {
    SDL_RendererInfo info;
    // SDL_GetRendererInfo leaves info unfilled on failure, so the name is read only on success.
    if (SDL_GetRendererInfo(device_->renderer(), &info) != 0) return "?";
    return info.name;
}

void SdlWindow::SetTextInput(bool on) {
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Appends to out without clearing it, so events the caller already holds stay in front. Events
// gathered by earlier Pump calls come first, then those just pumped.
void SdlWindow::PollEvents(std::vector<WindowEvent>& out) {
    Pump();
    for (WindowEvent& e : pending_) out.push_back(std::move(e));
    pending_.clear();
}

void SdlWindow::Pump() {
    // SDL stamps events when they are pumped: pumping often between frames keeps the stamp close
    // to the moment of the tap.
    const double now = SteadySeconds();
    std::vector<WindowEvent>& out = pending_;
    SDL_Event ev;
    // Window coordinates may differ from drawable pixels on high-DPI screens.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // A 540-unit window with 1080 output pixels gives sx = 2, so a click at x 100 is reported at
    // 200. The max keeps a window of zero size from dividing by zero.
    const float sx = static_cast<float>(width()) / std::max(1, ww),
                sy = static_cast<float>(height()) / std::max(1, wh);
    while (SDL_PollEvent(&ev)) {
        WindowEvent e;
        // Inside the switch, break leads to the stamp and push below, while continue moves on to
        // the next SDL event and drops this one.
        switch (ev.type) {
            case SDL_QUIT:
                e.type = WindowEventType::Quit;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) continue;
                e.type = ev.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::PointerDown
                                                        : WindowEventType::PointerUp;
                // The mouse has the fixed id -1; finger ids are masked to be non-negative, so the
                // two never meet.
                e.pointerId = -1;
                e.touch = false;
                e.x = ev.button.x * sx;
                e.y = ev.button.y * sy;
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) continue;
                e.type = WindowEventType::PointerMove;
                e.pointerId = -1;
                e.touch = false;
                e.x = ev.motion.x * sx;
                e.y = ev.motion.y * sy;
                break;
            case SDL_MOUSEWHEEL: {
                if (ev.wheel.which == SDL_TOUCH_MOUSEID) continue;
                // A flipped wheel (natural scrolling) reports its values with the opposite sign;
                // this turns them back so a direction means the same under either setting.
                const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                e.type = WindowEventType::Wheel;
                e.pointerId = -1;
                e.touch = false;
                e.x = ev.wheel.mouseX * sx;
                e.y = ev.wheel.mouseY * sy;
                e.wheelX = ev.wheel.preciseX * flip;
                e.wheelY = ev.wheel.preciseY * flip;
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                e.type = ev.type == SDL_FINGERDOWN ? WindowEventType::PointerDown
                         : ev.type == SDL_FINGERUP ? WindowEventType::PointerUp
                                                   : WindowEventType::PointerMove;
                // SDL's finger id is 64 bits wide. Keeping the low 31 bits makes it fit a
                // non-negative int.
                e.pointerId = static_cast<int>(ev.tfinger.fingerId & 0x7fffffff);
                e.touch = true;
                // Finger positions come normalised to 0..1, so they scale by the full output size
                // and not by sx and sy: 0.25 across 1080 pixels is 270.
                e.x = ev.tfinger.x * width();
                e.y = ev.tfinger.y * height();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.type = ev.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
                e.key = MapKey(ev.key.keysym.sym);
                e.repeat = ev.key.repeat != 0;
                // Keys without a mapping are dropped here; the characters they type still arrive
                // as text input while that is on.
                if (e.key == Key::Unknown) continue;
                break;
            case SDL_TEXTINPUT:
                e.type = WindowEventType::TextInput;
                e.text = ev.text.text;
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        e.type = WindowEventType::FocusLost;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        e.type = WindowEventType::FocusGained;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        e.type = WindowEventType::Minimized;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        e.type = WindowEventType::Restored;
                        break;
                    // SDL sends this for size changes made by the user and by the program alike.
                    // SDL_WINDOWEVENT_RESIZED follows it only for outside changes and is ignored,
                    // so a resize isn't reported twice.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        e.type = WindowEventType::Resized;
                        // Sizes are in output pixels; the numbers inside SDL's event are window
                        // units.
                        e.width = width();
                        e.height = height();
                        break;
                    default:
                        continue;
                }
                break;
            default:
                continue;
        }
        e.timestamp = now;
        out.push_back(std::move(e));
    }
}

}  // namespace platform
