// Marks, inside a stage, the point of the level's path at which that stage begins. The path puts a
// trigger at the point of the path nearest to it; crossing it begins the stage.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Stage;

class StageTrigger : public engine::Component {
public:
    // The stage among this trigger's ancestors (found when created, or when first asked).
    ::Stage* Stage();
    // The name of the trigger's parent object: the name of its trigger on the path.
    std::string GetName() const;

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<::Stage> stage;
};
