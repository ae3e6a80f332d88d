/*
 * Turns the authored points into a world-space spline and sets a trigger on it for each
 * StageTrigger found, at the percent where that one projects onto the curve. Crossing it hands the
 * Stage to OnTriggerStage, which begins it. The same percents are kept sorted for StageAhead.
 * Points or triggers moved later count only after another Build.
 */
#include "play/WalkableSpline.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "play/StageTrigger.h"
#include "stages/Stage.h"

static engine::TypeBuilder<WalkableSpline> reg_ = engine::TypeBuilder<WalkableSpline>("WalkableSpline")
                                                      .Base<engine::Component>()
                                                      .Field("Points", &WalkableSpline::Points)
                                                      .Field("Linear", &WalkableSpline::Linear);

void WalkableSpline::Awake() { Build(); }

void WalkableSpline::Build() {
    std::vector<glm::vec3> world;
    world.reserve(Points.size());
    for (const glm::vec3& p : Points) world.push_back(GetTransform().TransformPoint(p));
    if (world.size() < 2)
        engine::Log::Error("{0}: WalkableSpline.Points has {1} point(s); a path needs at least 2", GetName(), world.size());
    spline.SetType(Linear ? engine::SplineType::Linear : engine::SplineType::CatmullRom);
    spline.SetPoints(std::move(world));
    spline.Rebuild();

    // Drops the group of an earlier Build, so that building again does not double the triggers.
    spline.ClearTriggerGroups();
    engine::SplineTriggerGroup& group = spline.AddTriggerGroup(kTriggerGroup);
    group.Enabled = true;
    // The callbacks capture references and test them when run, so a crossing does nothing once the
    // path or the trigger is gone.
    engine::Ref<WalkableSpline> self(this);
    stops.clear();
    for (StageTrigger* trigger : engine::FindObjectsOfType<StageTrigger>()) {
        const double percent = spline.Project(trigger->GetTransform().Position(), 0.0, 1.0);
        engine::Ref<StageTrigger> ref(trigger);
        stops.push_back({percent, ref});
        // The stage is looked up when the trigger is crossed: it may be found after the path.
        group.AddTrigger(trigger->GetName(), percent, [self, ref] {
            if (!self || !ref) return;
            self->OnTriggerStage(ref->Stage());
        });
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.percent < b.percent; });
}

Stage* WalkableSpline::StageAhead(double percent, double* stagePercent) const {
    for (const Stop& s : stops) {
        // A stop exactly at `percent` counts as reached: with stops at 0.2, 0.4 and 0.7, asking at
        // 0.4 gives the one at 0.7.
        if (s.percent <= percent || !s.trigger) continue;
        if (stagePercent) *stagePercent = s.percent;
        return s.trigger->Stage();
    }
    return nullptr;
}

void WalkableSpline::OnTriggerStage(Stage* stage) {
    if (!stage) {
        engine::Log::Error("{0}: a stage trigger on the path has no Stage among its ancestors", GetName());
        return;
    }
    stage->OnBeginTrigger();
}
