// An enemy that does not simply go down under the tape: every few binds it tears off all strips and
// leaps to the next of a row of landing points further along the level, and its stage sends the
// player after it. When the points are used up it dies like any enemy. While it stands idle it
// turns to face the player; strips that stick to it in mid-air are torn off when it lands.
#pragma once
#include <cstdint>
#include <vector>

#include "enemies/Enemy.h"
#include "engine/core/Event.h"
#include "engine/tween/Ease.h"

class ShakerShaker;

class EnemyBoss : public Enemy {
public:
    struct RunAwayConfig {
        static constexpr bool kRecord = true;
        int32_t BoundsToRun = 2;                       // binds between two run-aways
        std::vector<engine::Ref<engine::SceneObject>> Points;  // landing points, in order
        float JumpPower = 3.0f;
        float JumpSpeed = 8.0f;           // horizontal speed; the jump lasts distance / JumpSpeed
        engine::EaseType JumpEase = engine::EaseType::Linear;
        float EndAnimationOffset = 0.0f;  // how long before the landing the routine moves on
        float JumpDelay = 0.5f;
        float LookDelay = 0.0f;
        float LookDuration = 0.3f;
    };

    engine::Event<> OnRunAwayBegin;
    engine::Event<> OnRunAwayComplete;
    RunAwayConfig ConfigRunAway;

    bool RunAwayInProcess() const { return runAwayInProcess; }
    int32_t CurRunAwayNum() const { return curRunAwayNum; }
    int32_t BoundsToRunAway() const { return boundsToRunAway; }

    void Bound(const glm::vec3& forward) override;
    engine::Routine RunAway();
    void _RunAway();

    void Awake() override;
    void Update() override;

private:
    bool runAwayInProcess = false;
    int32_t boundsToRunAway = 0;
    int32_t curRunAwayNum = 0;
    engine::Ref<ShakerShaker> shaker;
};
