// Hooks the input state into the frame: the queued events of the window become this frame's edges
// before any component runs.
#pragma once
#include "engine/core/Subsystem.h"

namespace engine {

class InputSubsystem : public Subsystem {
public:
    const char* Name() const override { return "Input"; }
    void BeginFrame() override;
    // Adds the subsystem to the current App unless it has one.
    static InputSubsystem* Ensure();
};

}  // namespace engine
