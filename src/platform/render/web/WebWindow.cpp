/*
 * Turns browser events into WindowEvents and keeps the WebGL canvas at the page's size. Open makes
 * the context, then the device, fits the canvas and registers the html5 callbacks, which get the
 * window as their user pointer and reach its queue through Push, or through FitToPage on a resize.
 * Typed text takes another path: JavaScript around a hidden input compares its value with the last
 * one seen and calls the exported tiles_web_text functions, which push to the window g_textWindow
 * names.
 */
#include "platform/render/web/WebWindow.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {
constexpr float kMaxPixelRatio = 2;
const char* const kCanvas = "#canvas";

WebWindow* g_textWindow = nullptr;  // the window whose text field is being edited

// The hidden input, made on first use. Its value mirrors what the keyboard typed since editing
// began; each change is sent as the characters removed from the end and the text added after.
// 16 px text keeps phones from zooming the page when it takes focus.
// clang-format off
EM_JS(void, HiddenInputFocus, (int on), {
    let el = Module['tilesTextInput'];
    if (!el) {
        el = document.createElement('input');
        el.type = 'text';
        el.id = 'tiles-text-input';
        const attrs = {autocomplete: 'off', autocorrect: 'off', autocapitalize: 'off', spellcheck: 'false',
                       enterkeyhint: 'done', 'aria-hidden': 'true'};
        for (const k in attrs) el.setAttribute(k, attrs[k]);
        // Invisible through opacity and not display:none, since an element that is not rendered
        // can't take focus, and without focus no keyboard opens.
        el.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;' +
                           'padding:0;margin:0;font-size:16px;pointer-events:none;';
        document.body.appendChild(el);
        Module['tilesTextInput'] = el;
        let last = "";
        const send = function(text) {
            const bytes = new TextEncoder().encode(text);
            const p = Module['_malloc'](bytes.length + 1);
            HEAPU8.set(bytes, p);
            HEAPU8[p + bytes.length] = 0;
            Module['_tiles_web_text_insert'](p);
            Module['_free'](p);
        };
        const sync = function() {
            // Array.from splits by code point, so a surrogate pair counts as one character. Only
            // the common start is kept: when autocorrect turns "teh" into "the", same is 1, two
            // characters are deleted and "he" is sent.
            const before = Array.from(last), after = Array.from(el.value);
            let same = 0;
            while (same < before.length && same < after.length && before[same] === after[same]) ++same;
            last = el.value;
            // Deletion goes first: the new text takes the place of the removed end, and the other
            // order would delete what was just added.
            if (before.length > same) Module['_tiles_web_text_delete'](before.length - same);
            if (after.length > same) send(after.slice(same).join(""));
        };
        // While an IME composes, the value holds unfinished text, so those input events are
        // skipped and compositionend sends the whole change at once.
        el.addEventListener('input', function(e) { if (!e.isComposing) sync(); });
        el.addEventListener('compositionend', sync);
        // Both are cleared together. Were last to keep "abc", typing "x" into the emptied input
        // would send three deletions first.
        Module['tilesTextReset'] = function() { el.value = ""; last = ""; };
        // The player put the keyboard away without Enter: the input lost its focus, or (Android's
        // back button leaves the focus where it was) the visual viewport grew back to the page's
        // full height after the keyboard had taken part of it. Editing ends as when the field
        // loses focus.
        let ending = false, fullHeight = 0, keyboardUp = false;
        const keyboardGone = function() {
            if (ending || !Module['tilesTextEditing']) return;
            // Cleared before the call, so a blur that follows the viewport's resize doesn't report
            // a second end.
            Module['tilesTextEditing'] = false;
            Module['_tiles_web_text_end']();
        };
        el.addEventListener('blur', keyboardGone);
        Module['tilesTextFocus'] = function(on) {
            Module['tilesTextEditing'] = !!on;
            const vv = window.visualViewport;
            // Taken as the height with no keyboard. If it is 800, a viewport under 680 counts as
            // keyboard up, and one back at 760 or more as keyboard gone; the gap between the two
            // keeps small changes from ending the edit.
            fullHeight = Math.max(window.innerHeight, vv ? vv.height : 0);
            keyboardUp = !!vv && vv.height < fullHeight * 0.85;  // already up for another field
            ending = !on;  // our own blur ends nothing more
            if (on) el.focus({preventScroll: true}); else el.blur();
            ending = false;
        };
        if (window.visualViewport) {
            window.visualViewport.addEventListener('resize', function() {
                if (!Module['tilesTextEditing']) return;
                const h = window.visualViewport.height;
                if (h < fullHeight * 0.85) keyboardUp = true;
                else if (keyboardUp && h >= fullHeight * 0.95) keyboardGone();
            });
        }
    }
    Module['tilesTextReset']();
    Module['tilesTextFocus'](on);
});
EM_JS(int, HiddenInputFocused, (), {
    const el = Module['tilesTextInput'];
    return el && document.activeElement === el ? 1 : 0;
});
EM_JS(int, HiddenInputEmpty, (), {
    const el = Module['tilesTextInput'];
    return !el || el.value === "" ? 1 : 0;
});
// clang-format on

Key KeyOf(const EmscriptenKeyboardEvent& e) {
    const char* k = e.key;
    if (!std::strcmp(k, "Escape")) return Key::Escape;
    if (!std::strcmp(k, "GoBack") || !std::strcmp(k, "BrowserBack")) return Key::Back;
    if (!std::strcmp(k, "Backspace")) return Key::Backspace;
    if (!std::strcmp(k, "Delete")) return Key::Delete;
    if (!std::strcmp(k, "Enter")) return Key::Enter;
    if (!std::strcmp(k, "Tab")) return Key::Tab;
    if (!std::strcmp(k, "ArrowLeft")) return Key::Left;
    if (!std::strcmp(k, "ArrowRight")) return Key::Right;
    if (!std::strcmp(k, "Home")) return Key::Home;
    if (!std::strcmp(k, "End")) return Key::End;
    if (!std::strcmp(k, " ")) return Key::Space;
    // One byte means one ASCII character. Names such as "F5" and letters outside ASCII, which take
    // two or more UTF-8 bytes, fall through to Unknown, and OnKey leaves those to the browser.
    if (k[0] && !k[1]) return KeyForLetter(k[0]);
    return Key::Unknown;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* w = static_cast<WebWindow*>(user);
    const WindowEventType t = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WindowEventType::PointerDown
                              : type == EMSCRIPTEN_EVENT_TOUCHEND  ? WindowEventType::PointerUp
                              : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WindowEventType::PointerMove
                                                                   : WindowEventType::PointerCancel;
    // A browser that opens the keyboard only inside a touch handler (iOS) refused the first focus:
    // the next touch opens it.
    if (type == EMSCRIPTEN_EVENT_TOUCHEND && w->textInput() && !HiddenInputFocused()) HiddenInputFocus(1);
    // Each event lists every finger on the screen; only the changed ones are news.
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& p = e->touches[i];
        if (!p.isChanged) continue;
        WindowEvent ev;
        ev.type = t;
        // Clearing the top bit keeps a touch id from being negative, so it can't meet the mouse's
        // -1: an identifier of -1 becomes 2147483647.
        ev.pointerId = static_cast<int>(p.identifier & 0x7fffffff);
        ev.x = w->ToDevice(static_cast<float>(p.targetX));
        ev.y = w->ToDevice(static_cast<float>(p.targetY));
        ev.touch = true;
        w->Push(ev);
    }
    return EM_TRUE;  // no emulated mouse click after the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* w = static_cast<WebWindow*>(user);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    WindowEvent ev;
    ev.type = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? WindowEventType::PointerDown
              : type == EMSCRIPTEN_EVENT_MOUSEUP ? WindowEventType::PointerUp
                                                 : WindowEventType::PointerMove;
    ev.pointerId = -1;
    ev.touch = false;
    ev.x = w->ToDevice(static_cast<float>(e->targetX));
    ev.y = w->ToDevice(static_cast<float>(e->targetY));
    w->Push(ev);
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto* w = static_cast<WebWindow*>(user);
    // Enter, Escape, Back and Tab reach the queue even during editing. A Backspace that the input
    // can apply does not: it comes back through sync as a deletion, and queuing it here as well
    // would remove two characters.
    const Key key = KeyOf(*e);
    if (key == Key::Unknown || e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;  // browser keys
    // While a field is edited, keys that type go to the hidden input; Backspace on its empty value
    // (the field's earlier text) changes nothing there, so it is passed on.
    if (w->textInput() && key != Key::Enter && key != Key::Escape && key != Key::Back && key != Key::Tab &&
        !(key == Key::Backspace && HiddenInputEmpty()))
        return EM_FALSE;
    WindowEvent ev;
    ev.type = type == EMSCRIPTEN_EVENT_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
    ev.key = key;
    ev.repeat = e->repeat;
    w->Push(ev);
    return EM_TRUE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    static_cast<WebWindow*>(user)->FitToPage();
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    WindowEvent ev;
    ev.type = e->hidden ? WindowEventType::Minimized : WindowEventType::Restored;
    static_cast<WebWindow*>(user)->Push(ev);
    return EM_FALSE;
}
}  // namespace

void WebWindow::SetTextInput(bool on) {
    // A repeated call must not reach HiddenInputFocus, which would reset the input in the middle
    // of typing.
    if (on == textInput_) return;
    textInput_ = on;
    // Turning off clears the pointer only if it is still this window's; another window may have
    // begun editing since.
    g_textWindow = on ? this : (g_textWindow == this ? nullptr : g_textWindow);
    HiddenInputFocus(on ? 1 : 0);
}

Expected<std::unique_ptr<WebWindow>> WebWindow::Open(const char* selector) {
    (void)kCanvas;
    std::unique_ptr<WebWindow> w(new WebWindow());
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_TRUE;  // ReadPixels after the frame (screenshots, tests)
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(selector, &attrs);
    if (ctx <= 0) return MakeError("this browser gives no WebGL context");
    // The context has to be current before the device is made, whose constructor needs it, and the
    // device has to exist before FitToPage, which reads its size.
    emscripten_webgl_make_context_current(ctx);
    w->context_ = static_cast<int>(ctx);
    w->device_ = std::make_unique<WebGlRenderDevice>();
    w->FitToPage();

    // The browser holds this raw pointer. Moving the unique_ptr to the caller leaves the window
    // where it is on the heap, so the pointer stays good until the window is destroyed.
    void* self = w.get();
    emscripten_set_touchstart_callback(selector, self, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(selector, self, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(selector, self, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(selector, self, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(selector, self, EM_TRUE, OnMouse);
    // Mouse releases are heard on the whole window, so a drag that ends outside the canvas still
    // gets its PointerUp.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(selector, self, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnResize);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, OnVisibility);
    return w;
}

WebWindow::~WebWindow() {
    if (g_textWindow == this) g_textWindow = nullptr;
    const char* s = "#canvas";
    emscripten_set_touchstart_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    // The device must go before its context. Left to the member's own destruction, it would be
    // freed after this body, when the context is already gone.
    device_.reset();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebWindow::FitToPage() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    ratio_ = std::clamp(static_cast<float>(emscripten_get_device_pixel_ratio()), 1.0f, kMaxPixelRatio);
    // A canvas 390.5 CSS pixels wide on a screen of ratio 3 gets the capped ratio 2 and so 781
    // buffer pixels. The lower bound of 1 keeps a collapsed canvas from giving a size of zero.
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio_)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio_)));
    // An unchanged size sends no event. A new device is 1 by 1, so the first fit from Open
    // normally resizes it and queues a Resized event.
    if (w == device_->width() && h == device_->height()) return;
    emscripten_set_canvas_element_size("#canvas", w, h);
    device_->SetSize(w, h);
    WindowEvent ev;
    ev.type = WindowEventType::Resized;
    ev.width = w;
    ev.height = h;
    Push(ev);
}

void WebWindow::PollEvents(std::vector<WindowEvent>& out) {
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

}  // namespace platform

// What the hidden input reports (see HiddenInputFocus).
extern "C" {
EMSCRIPTEN_KEEPALIVE void tiles_web_text_insert(const char* utf8) {
    if (!platform::g_textWindow) return;
    platform::WindowEvent ev;
    ev.type = platform::WindowEventType::TextInput;
    ev.text = utf8;
    platform::g_textWindow->Push(std::move(ev));
}

// Only reports the end: textInput_ and g_textWindow stay as they are until SetTextInput(false) is
// called.
EMSCRIPTEN_KEEPALIVE void tiles_web_text_end() {
    if (!platform::g_textWindow) return;
    platform::WindowEvent ev;
    ev.type = platform::WindowEventType::TextInputEnded;
    platform::g_textWindow->Push(std::move(ev));
}

// Plays each removed character as a full Backspace press, so 2 gives four events: down, up, down,
// up. They go straight to Push and not through OnKey, whose filter for edited fields could hold
// them back.
EMSCRIPTEN_KEEPALIVE void tiles_web_text_delete(int characters) {
    if (!platform::g_textWindow) return;
    for (int i = 0; i < characters; ++i)
        for (auto type : {platform::WindowEventType::KeyDown, platform::WindowEventType::KeyUp}) {
            platform::WindowEvent ev;
            ev.type = type;
            ev.key = platform::Key::Backspace;
            platform::g_textWindow->Push(ev);
        }
}
}
