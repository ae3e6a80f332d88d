// A pair of doors that swing open the first time any stage of the level is completed, onto the
// way ahead. Later completions leave them be.
#pragma once
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "props/StageCompletedListener.h"

namespace engine {
class SceneObject;
}

class World3Doors : public StageCompletedListener {
public:
    engine::Ref<engine::SceneObject> left;
    engine::Ref<engine::SceneObject> right;
    float angle = 0.0f;
    float duration = 1.0f;
    float delay = 0.0f;
    engine::EaseType ease = engine::EaseType::OutQuad;

    void OnLevelStageCompleted(int32_t index) override;
    bool Opened() const { return opened; }

    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    bool opened = false;
};
