// The game's window: an SDL window with an OpenGL 3.3 core context, portrait phone-shaped by
// default, resizable (the layout follows), fullscreen on request (the game's loop binds F11 to
// ToggleFullscreen; the window does not, so one key press toggles once), high-DPI aware, vsync on. It feeds
// mouse, touch and keys into the input state and closes the game when the window is closed.
// Without a display it falls back to SDL's offscreen driver, which renders the same frames; in
// headless runs no window is made at all.
#pragma once
#include <string>

#include "engine/core/Subsystem.h"

struct SDL_Window;

namespace engine {

class Renderer;

struct WindowConfig {
    std::string title = "Wrapstrike";
    int width = 540;   // window points
    int height = 960;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    bool highDpi = true;
};

class Window : public Subsystem {
public:
    Window() = default;
    ~Window() override;
    const char* Name() const override { return "Window"; }

    // Opens a window on the current App and hooks the renderer (and the input subsystem) to it.
    // Null with `error` set when no window or GL 3.3 context can be made.
    static Window* Create(const WindowConfig& config, std::string& error);

    bool Open(const WindowConfig& config, std::string& error);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }
    // True when drawing goes to SDL's offscreen driver (no display).
    bool IsOffscreen() const { return offscreen_; }
    const char* VideoDriver() const;

    void SetFullscreen(bool on);
    bool IsFullscreen() const { return fullscreen_; }
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    // Resizes the window (in window points), as the player dragging its border would.
    void SetSize(int width, int height);

    // Reads pending window, mouse, touch and keyboard events into the input state.
    void PumpEvents();

    void EndFrame() override;    // presents the frame, then reads the events for the next one
    // Wall time of the last present. A software GL finishes rasterising the frame in it, so with
    // the renderer's own time it splits a frame into submitting, drawing out and everything else.
    double PresentMilliseconds() const { return presentMs_; }
    void OnShutdown() override { Close(); }

private:
    void UpdateScreenSize();
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    Renderer* renderer_ = nullptr;
    bool offscreen_ = false;
    bool fullscreen_ = false;
    bool sdlVideoInit_ = false;
    long long fingerId_ = -1;
    double presentMs_ = 0.0;
};

}  // namespace engine
