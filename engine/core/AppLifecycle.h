// What the platform says about the application as a whole: it went to the background (paused) or
// came back, and it lost or gained the player's focus. The window layer raises these on the main
// thread; services that count play time or sessions listen.
#pragma once
#include "engine/core/Event.h"

namespace engine {

class AppLifecycle {
public:
    static inline Event<bool> PauseChanged;  // true: paused (minimised), false: resumed
    static inline Event<bool> FocusChanged;  // true: focus gained
};

}  // namespace engine
