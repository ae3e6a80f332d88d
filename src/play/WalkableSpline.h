// The level's path: the curve the player walks through the level. When created it puts one
// forward-only, fire-once trigger on the path for every stage trigger of the level, so crossing the
// stage's point begins the stage.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/spline/PathSpline.h"

class Stage;

class WalkableSpline : public engine::Component {
public:
    // ---- authored ----
    // Points of the path in this object's space, start first.
    std::vector<glm::vec3> Points;
    // Straight lines between the points instead of a smooth curve.
    bool Linear = false;

    engine::PathSpline& Spline() { return spline; }
    const engine::PathSpline& Spline() const { return spline; }

    // Rebuilds the path from Points and the stage triggers of the loaded scenes.
    void Build();
    void OnTriggerStage(Stage* stage);

    static constexpr const char* kTriggerGroup = "Stage triggers";

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::PathSpline spline;
};
