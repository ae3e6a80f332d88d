// The player character: walks the level's path at a constant speed, stops where a stage begins,
// turns to face the stage's enemies, walks on a little after the battle, and dies when an enemy's
// attack reaches him. He never decides when a stage begins or ends: the path's triggers begin
// stages and the level controller tells him to stop, walk on or that the level is done.
#pragma once
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "enemies/IPlayerTarget.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine
class Stage;
class ShakerShaker;
class WalkableSpline;

namespace Controllers {
class GameController;
}

class Player : public engine::Component, public IPlayerTarget {
public:
    enum class State : int32_t { None = 0, Move = 1, PendingMove = 2, Stage = 3, Dead = 4, Complete = 5 };

    // ---- authored ----
    float MoveSpeed = 0.0f;
    float LookSpeed = 0.0f;
    float LookEnemySpeed = 0.0f;  // kept for content; no enemy is ever chosen to look at
    float DelayAfterBattle = 0.0f;
    float MaxDelayAfterBattle = 0.0f;
    float MoveDamping = 0.0f;
    engine::Ref<engine::AudioSource> footstepsAudioSource;
    glm::vec3 deathGunPos{0.0f};
    glm::vec3 deathGunRot{0.0f};

    // Raised once, when he dies.
    engine::Event<> OnDeadEvent;

    // The gun in his hands (implements ITapeGun when it can turn its wheel); none without a gun.
    // Authored on the player's template, replaced by the gun picker.
    engine::Ref<engine::Component> tapeGun;
    engine::Ref<engine::Component> TapeGun() const { return tapeGun; }
    void SetTapeGun(engine::Component* gun) { tapeGun = gun; }

    void BeginStage(Stage* stage);
    void BeginMove() override;
    void Complete();
    void Hit() override;
    bool IsDead() const override { return state == State::Dead; }
    engine::Event<>& DeadEvent() override { return OnDeadEvent; }
    void OnUseTape(float usedDistance);
    void OnTapeThrow();
    void SetState(State newState);

    // ---- read by the level, the camera and tests ----
    State GetState() const { return state; }
    float TraveledDist() const { return traveledDist; }
    float TotalSplineLength() const { return totalSplineLength; }
    const glm::vec3& TargetPosition() const { return targetPosition; }
    const glm::vec3& TargetLookRotation() const { return targetLookRotation; }
    Stage* CurrentStage() const;
    // The next stop ahead on his path and how far he still has to walk to it; null past the last.
    Stage* StageAhead(float* distanceLeft = nullptr) const;
    float LastTapThrowTime() const { return lastTapThrowTime; }
    float ChangeStateTime() const { return changeStateTime; }
    float StepsVolume() const { return stepsVolume; }
    // A foot of the walk cycle touches the ground (the walk clip's "Footstep" events): one step
    // sound, as loud as the walk is by now.
    void Footstep();
    int32_t StepsTaken() const { return stepsTaken; }

    void Awake() override;
    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void UpdateMove();
    void UpdateStage();
    void UpdatePendingMove();
    void OnDead();
    float Now() const;
    void SetAnimFloat(const char* name, float v);

    State state = State::None;
    float traveledDist = 0.0f;
    float totalSplineLength = 0.0f;
    glm::vec3 targetPosition{0.0f};
    glm::vec3 targetLookRotation{0.0f};
    engine::Ref<Stage> currentStage;
    std::optional<glm::vec3> lookEnemyPosition;
    float lastTapThrowTime = 0.0f;
    float timeSinceTapeThrow = 0.0f;
    float changeStateTime = 0.0f;
    glm::vec3 prevPosition{0.0f};
    float stepsVolume = 0.0f;
    int32_t stepsTaken = 0;
    engine::Ref<WalkableSpline> path;
    engine::Ref<engine::Animator> animator;
    engine::Ref<ShakerShaker> shaker;
    engine::Ref<Controllers::GameController> gameController;  // none in a level opened alone
};
