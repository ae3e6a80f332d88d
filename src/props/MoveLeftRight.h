// A platform, slider or vehicle that goes back and forth between where it stands and an end point,
// forever or for a number of passes. Tied to an enemy, it can drive to a stop point once that
// enemy is killed (a lift that parks when its rider falls). Each pass reads `duration` when it
// starts, so a slow-down from tape shows from the next pass on. The passes are stepped here rather
// than by the tween library, so a mover going back and forth allocates nothing.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {
class Rigidbody;
}

class Enemy;

class MoveLeftRight : public engine::Component {
public:
    // ---- authored ----
    glm::vec3 end{0.0f};  // local offset; world position once created
    float duration = 2.0f;
    engine::EaseType easing = engine::EaseType::InOutSine;
    bool moveToStopPosOnBound = false;
    engine::Ref<Enemy> enemy;
    glm::vec3 stopPos{0.0f};  // world position
    float stopDuration = 1.0f;
    int32_t loops = -1;  // passes (there and back count two); -1 forever

    bool Stopped() const { return stopped; }
    int32_t Passes() const { return passes; }

    void Awake() override;
    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void BeginPass(const glm::vec3& to, float seconds);
    void Place(const glm::vec3& p);

    engine::Ref<engine::Rigidbody> body;
    glm::vec3 start{0.0f};
    glm::vec3 passFrom{0.0f}, passTo{0.0f};
    float passDuration = 0.0f;
    float passTime = 0.0f;
    bool moving = false;
    bool towardEnd = true;
    bool stopped = false;
    int32_t passes = 0;
};
