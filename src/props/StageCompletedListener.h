// Base of the props that answer the level's stage completions (doors that open, bodies that drop,
// movers that set off): subscribes to the level controller and lets go when it
// is destroyed. It subscribes when created rather than on its first frame, so a listener that
// starts disabled (and enables itself at its stage) still hears. The index is the completed
// stage's, 0 for the first.
#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

class LevelController;

class StageCompletedListener : public engine::Component {
public:
    virtual void OnLevelStageCompleted(int32_t index) = 0;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<LevelController> _levelController;
    engine::ScopedConnection completed_;
};
