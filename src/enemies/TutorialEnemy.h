// The first level's enemy, which runs slower and slower so a new player has time for the first
// throws: each frame its animation speed follows the "Slow" curve of the clip it plays.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
}
class Enemy;

class TutorialEnemy : public engine::Component {
public:
    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<engine::Animator> _animator;
    engine::Ref<Enemy> _enemy;
    bool ready_ = false;
};
