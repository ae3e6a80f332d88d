// Marks a tutorial enemy whose level is played looking up a tower; it changes nothing by itself.
#pragma once
#include "engine/core/Component.h"

class VerticalTutorialEnemy : public engine::Component {
public:
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
