// The runtime services every run of the game starts before its boot scene, in the order they
// depend on each other: input, tweens and physics; then, unless headless, the window with its
// renderer (the offscreen driver stands in when there is no display) and sound; then the UI,
// painted over the 3D pass. The executable and the tests that boot the shipped game share it, so
// both run the game the same way.
#pragma once
#include <string>

#include "engine/platform/Window.h"

namespace engine {
class Renderer;
}

namespace Kernel {

struct GameServicesConfig {
    bool window = true;   // false: headless, nothing drawn or heard
    bool sound = true;    // with a window: open the sound device
    engine::WindowConfig windowConfig;
};

struct GameServices {
    engine::Window* window = nullptr;      // null when headless or when no window could be made
    engine::Renderer* renderer = nullptr;  // null without a window
    std::string windowError;               // why a window that was asked for is missing

    // Starts the services on the current App. A missing window is not fatal: the game runs
    // unseen and `windowError` says why.
    static GameServices Start(const GameServicesConfig& config);
};

}  // namespace Kernel
