// Sits on a tape template and sets each new strip's thickness from the remote tape width, kept in a
// range that still looks like tape, and widened further for players who took the extra-width reward.
#pragma once

#include "engine/core/Component.h"

class ThicknessParam : public engine::Component {
public:
    // ---- authored ----
    float extraThicknessMul = 1.4f;

    static constexpr float kMinThickness = 0.8f;
    static constexpr float kMaxThickness = 2.5f;

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
