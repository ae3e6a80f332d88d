// Marks a piece of a stage's scenery (a wall, a cover, a prop) as belonging to that stage: the
// stage counts it among the things it tells when it is completed, and it has nothing to do then.
#pragma once
#include "engine/core/Component.h"
#include "stages/IStageChangeListener.h"

class Obstacle : public engine::Component, public IStageChangeListener {
public:
    void OnStageComplete(Stage*) override {}

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
