// Where gameplay gets its input source: the live source from start-up, or a playback of a
// recorded session swapped in for a reproducible run.
#pragma once
#include <memory>

#include "play/IInputProvider.h"

class InputManager {
public:
    static std::shared_ptr<IInputProvider> Provider;
    // A new live source.
    static void Init();
};
