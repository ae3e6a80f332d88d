/*
 * Opens an SDL window with an OpenGL context and turns SDL's events into queued input and
 * application signals. Open acquires video, window, context and renderer in that order, and Close
 * releases them in reverse, serving failed opens, shutdown and the destructor alike.
 * UpdateScreenSize hands the drawable size to Screen and Input, and PumpEvents relies on those
 * values to convert pointer positions. EndFrame presents the picture first and then pumps, so the
 * next frame starts with fresh input.
 */
#include "engine/platform/Window.h"

#include "engine/core/AppLifecycle.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <SDL2/SDL.h>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

// The three ranges are mapped by offset, so Key must keep its letters, digits and function keys
// consecutive and in SDL's order: SDLK_c becomes Key::A + 2. Keys without a mapping give None,
// which PumpEvents drops.
Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_BACKQUOTE: return Key::BackQuote;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_LCTRL: return Key::LeftControl;
        default: return Key::None;
    }
}

// SDL numbers the middle button 2 and the right one 3, while the input state wants right as 1 and
// middle as 2, so the value cannot simply be shifted down. Other buttons give -1 and are ignored.
int MapButton(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

Window::~Window() { Close(); }

Window* Window::Create(const WindowConfig& config, std::string& error) {
    App* app = App::Current();
    if (!app) {
        error = "no App is running";
        return nullptr;
    }
    Window* w = app->GetSubsystem<Window>();
    if (!w) w = app->AddSubsystem<Window>();
    // Open returns true at once for a window that is already open, so a second Create gives back
    // the same window and ignores the new config.
    if (!w->Open(config, error)) return nullptr;
    return w;
}

const char* Window::VideoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    // SDL gives null while no video driver is running; the empty string lets Open compare the
    // result with strcmp.
    return d ? d : "";
}

bool Window::Open(const WindowConfig& config, std::string& error) {
    if (window_) return true;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are read as touches, not twice
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // No display: the offscreen driver draws the same frames through EGL.
        std::string first = SDL_GetError();
        // The first error was copied because the second attempt replaces SDL's error text; if
        // offscreen fails too, both are reported.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = "cannot start SDL video (" + first + "; offscreen: " + SDL_GetError() + ")";
            return false;
        }
        Log::Info("No display ({0}); rendering offscreen", first);
    }
    // Set before anything else can fail, so that Close pairs this SDL_InitSubSystem with its quit
    // on every later error path.
    sdlVideoInit_ = true;
    offscreen_ = std::strcmp(VideoDriver(), "offscreen") == 0;

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!window_) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        // The message is built before Close, whose own SDL calls could replace the error text.
        Close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // Missing vsync is only logged; the window works without it.
    if (config.vsync && SDL_GL_SetSwapInterval(1) != 0) Log::Debug("vsync unavailable: {0}", SDL_GetError());

    renderer_ = Renderer::Ensure();
    // Attaching comes after SDL_GL_MakeCurrent, since the renderer needs a current context to work
    // with.
    if (!renderer_ || !renderer_->AttachContext(error)) {
        if (error.empty()) error = "no renderer";
        Close();
        return false;
    }
    InputSubsystem::Ensure();
    if (config.fullscreen) SetFullscreen(true);
    UpdateScreenSize();
    PumpEvents();
    return true;
}

// The renderer lets go while the context still exists, and the context goes before its window.
// Each step clears what it released, so calling Close again, or after an Open that stopped
// halfway, only undoes what is left.
void Window::Close() {
    if (renderer_) {
        renderer_->DetachContext();
        renderer_ = nullptr;
    }
    if (context_) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlVideoInit_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdlVideoInit_ = false;
    }
}

void Window::SetFullscreen(bool on) {
    if (!window_) return;
    // The flag follows SDL's answer and not the request, so after a failed switch ToggleFullscreen
    // still starts from the real state.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    UpdateScreenSize();
}

void Window::SetSize(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(window_, width, height);
    UpdateScreenSize();
}

void Window::UpdateScreenSize() {
    if (!window_) return;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // Without a usable drawable size, one pixel per window point is assumed.
    if (dw <= 0 || dh <= 0) {
        dw = w;
        dh = h;
    }
    // On a high-DPI display a 540 by 960 window may have a 1080 by 1920 drawable, which gives a
    // pixel scale of 2. The check on w avoids dividing by zero.
    Screen::SetSize(dw, dh, w > 0 ? float(dw) / float(w) : 1.0f);
    Input::SetScreenSize(glm::vec2(dw, dh));
}

void Window::PumpEvents() {
    if (!window_) return;
    auto toPixels = [&](int x, int y) {
        // Window points, origin top-left, to drawable pixels with the origin bottom-left.
        const float s = Screen::PixelScale();
        // With a scale of 2 and a height of 1920, window point (10, 20) becomes pixel (20, 1880).
        return glm::vec2(x * s, Screen::Height() - y * s);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                if (App* app = App::Current()) app->Quit();
                break;
            case SDL_WINDOWEVENT:
                // SDL can send both size events for one resize; the second merely repeats the same
                // update.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) UpdateScreenSize();
                else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) AppLifecycle::PauseChanged.Raise(true);
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED) AppLifecycle::PauseChanged.Raise(false);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) AppLifecycle::FocusChanged.Raise(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) AppLifecycle::FocusChanged.Raise(false);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A held key makes SDL send further key-down events; skipping them keeps one press
                // to one queued key.
                if (e.key.repeat) break;
                Key k = MapKey(e.key.keysym.sym);
                if (k != Key::None) Input::QueueKey(k, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::QueueMove(toPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                int b = MapButton(e.button.button);
                if (b >= 0) Input::QueueButton(b, e.type == SDL_MOUSEBUTTONDOWN, toPixels(e.button.x, e.button.y));
                break;
            }
            // Finger positions run from 0 to 1 from the top left, so y is flipped as well as
            // scaled: (0.5, 0.25) on a 1080 by 1920 screen is pixel (540, 1440).
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The first finger is pointer 0; later fingers are ignored until it lifts.
                glm::vec2 p(e.tfinger.x * Screen::Width(), (1.0f - e.tfinger.y) * Screen::Height());
                // A negative fingerId_ means that no finger is being followed, so this touch takes
                // over pointer 0.
                if (e.type == SDL_FINGERDOWN && fingerId_ < 0) {
                    fingerId_ = e.tfinger.fingerId;
                    Input::QueueButton(0, true, p);
                } else if (e.tfinger.fingerId == fingerId_) {
                    if (e.type == SDL_FINGERMOTION) Input::QueueMove(p);
                    else {
                        Input::QueueButton(0, false, p);
                        // Frees the pointer for the next finger that goes down. One already
                        // resting on the screen does not inherit it, as only a finger-down event
                        // can claim it.
                        fingerId_ = -1;
                    }
                }
                break;
            }
            default:
                break;
        }
    }
}

void Window::EndFrame() {
    if (!window_) return;
    const auto start = std::chrono::steady_clock::now();
    SDL_GL_SwapWindow(window_);
    // Taken before the events are pumped, so that the figure covers the swap alone.
    presentMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    PumpEvents();
}

}  // namespace engine
