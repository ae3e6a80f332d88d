// The level's path: the curve the player walks through the level. When created it puts one
// forward-only, fire-once trigger on the path for every stage trigger of the level, so crossing the
// stage's point begins the stage.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/spline/PathSpline.h"

class Stage;
class StageTrigger;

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
    // The first stage whose trigger lies beyond `percent` along the path, and the trigger's percent
    // (what the camera turns toward while the player walks there); null past the last one.
    Stage* StageAhead(double percent, double* stagePercent = nullptr) const;

    static constexpr const char* kTriggerGroup = "Stage triggers";

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    struct Stop {
        double percent;
        engine::Ref<StageTrigger> trigger;
    };
    engine::PathSpline spline;
    std::vector<Stop> stops;  // by percent
};
