// Puts its body to sleep on the first frame, so a stack of crates stands still until something
// actually touches it.
#pragma once
#include "engine/core/Component.h"

class AutoSleep : public engine::Component {
public:
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
