// Sits on the root of the game's interface and can put every screen away at once (the developer
// console's clean-capture switch, a forced reload).
#pragma once
#include "engine/core/Component.h"

class HyperUI : public engine::Component {
public:
    void HideAllViews();

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
