// One enemy of a stage. It dances or taunts in its place until it is made angry, then runs at the
// player over the navigation mesh and attacks him when close enough; the attack's hit frame kills
// him. Tape is the player's only weapon: every new strip that sticks to any of its limbs binds it
// once. A bind below MaxBounds knocks it back, flashes it white, may drop coins and slows it; the
// bind that reaches MaxBounds (or a tape joint stretched too far) kills it: it falls as a ragdoll,
// greys out, shows a kill text and drops coins. A bound enemy may break free after its delays,
// tearing every strip off and running on.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "tape/ITapeAttachListener.h"
#include "tape/TapeHooks.h"

namespace engine {
class Animator;
class HumanoidRig;
class MeshRenderer;
class Material;
class Rigidbody;
}  // namespace engine
namespace Controllers {
class GameController;
}
class EnemyBodyLocker;
class EnemyIk;
class NavMeshAgentMediator;
class Tape;

class Enemy : public engine::Component, public ITapeEnemy, public ITapeAttachListener, public ITapeVariableAttachable {
public:
    enum class State : int32_t { None = 0, Idle = 1, MoveToPlayer = 2, Attack = 3, Killed = 4 };

    // Its value goes to the animator's "idle".
    enum class IdleAnimation : int32_t {
        HipHopDancing = 0, LeadJab = 1, LeadJab2 = 2, PushUp = 3, Sitting = 4, LookAround = 5, Talking = 6,
        Rapping = 7, JoyfulJump = 8, Backflip = 9, Brakedance = 10, Twirl = 11, PlayfulSitting = 12, HeadHit = 13,
        RobotDance = 14, HighKick = 15, Threatening = 16, YellingOut = 17, Yellin = 18, StandingTauntChestThump = 19,
        StandingTauntBattlecry = 20,
    };

    struct BreakFreeConfig {
        static constexpr bool kRecord = true;
        bool Enabled = false;
        float MinDelayAfterFirstTape = 0.0f;   // since the first strip of the current binding
        float MinDelayAfterLastTape = 0.0f;    // since the latest new strip
        float MinDelayBetweenBreakFree = 0.0f; // since the last break-free began
        // Effect placed in the level (no parent) when the strips are torn off.
        std::shared_ptr<engine::Template> BreakFreeFX;
    };

    // ---- authored ----
    IdleAnimation idleAnimation = IdleAnimation::HipHopDancing;
    bool tensionResistance = false;  // authored as "TensionResistance" (the tape asks TensionResistance())
    float AttackDistance = 0.0f;
    float AngryDuration = 3.0f;
    int32_t MaxBounds = 3;
    bool RagdollAllowed = true;
    bool CanMove = true;
    float MaxSpeed = 0.0f;
    float BoundedSpeed = 0.0f;
    std::vector<std::string> announcers;
    // The kill-text popup; its root's own position and rotation place it under the enemy.
    std::shared_ptr<engine::Template> Popup;
    engine::Ref<engine::SceneObject> AngerIcon;
    engine::Ref<engine::Rigidbody> SpineRB;
    engine::Ref<engine::Rigidbody> HeadRB;
    engine::Ref<engine::SceneObject> View;
    engine::Ref<EnemyIk> Ik;
    BreakFreeConfig ConfigBreakFree;
    float KillForce = 100.0f;
    float KillDragStart = 10.0f;
    float KillDragEnd = 0.2f;
    float KillVelocityDragOverTime = 0.95f;
    float KillRelaxDuration = 0.2f;
    // A ragdoll dead this long whose limbs have all slowed below the speed (m/s; twice it in
    // rad/s) freezes where it lies: a heap of settled bodies costs the physics step nothing.
    float RagdollFreezeDelay = 1.0f;
    float RagdollFreezeSpeed = 0.3f;
    bool SpawnOnlyOnDeath = false;
    float animationSpeed = 1.0f;

    // ---- events, each passing the enemy ----
    engine::Event<Enemy*> OnBound;
    engine::Event<Enemy*> OnBrakeFree;
    engine::Event<Enemy*> OnKilled;
    engine::Event<Enemy*> OnAnger;

    // ---- read-only ----
    float Health() const { return 1.0f - float(boundCount) / float(MaxBounds); }
    bool IsKilled() const { return state == State::Killed; }
    bool RagdollFrozen() const { return ragdollFrozen; }
    bool Bounded() const { return bounded; }
    State GetState() const { return state; }
    int32_t BoundCount() const { return boundCount; }
    bool WasAnger() const { return wasAnger; }
    bool AttachedToFixedBody() const { return attachedToFixedBody; }
    bool BreakFreeInProcess() const { return breakFreeInProcess; }
    size_t AttachedTapeCount() const { return attachedTapes.size(); }
    NavMeshAgentMediator* Mediator() const;
    EnemyBodyLocker* BodyLocker() const;

    // ---- tape ----
    void OnTapeConnected(TapeRigidbody*, Tape*) override {}
    // A strip stuck to this enemy reports what it holds (every report, for every held body).
    void OnTapeAttached(const std::vector<TapeBodyRef>& allAttachedBodies, const std::vector<TapeBodyRef>& justAttachedBodies,
                        Tape* tape) override;
    // Whether tape may stick to this enemy now (a running-away boss says no).
    bool Attachable() override { return tapeAttachAllowed; }
    void LockBody(TapeRigidbody* body) override;
    void Bound(const glm::vec3& forward) override;
    void OnAttachedToFixedBody() override;
    void Kill(const glm::vec3& forward) override;
    bool TensionResistance() const override { return tensionResistance; }

    // ---- others ----
    // Idle → chasing; nothing in any other state. While held, it is only remembered.
    void Aggression();
    // Its stop may hold its anger (a rescue stop, until the player has answered the offer): a strip
    // that binds it meanwhile still counts (knockback, coins, death), but it turns angry only when
    // the stop lets it fight, at once if anything had angered it meanwhile.
    void HoldAnger();
    void ReleaseAnger();
    // Its stop was given up (a refused rescue): it calms down where it stands and never comes for
    // the player again, whatever hits it later.
    void StandDown();
    bool AngerHeld() const { return angerHeld; }
    bool StoodDown() const { return stoodDown; }
    void SetSpeed(float value);
    // The attack's hit frame: kills the player while attacking.
    void AnimationEventHit();
    // The break-free clip's tearing moment.
    void OnAnimationBrakeFree() { _brakeFree = true; }
    void BreakFree();
    // Animator off, ragdoll on (an authoring aid).
    void EnableRD();
    bool IsState(std::initializer_list<State> states) const;
    void SetState(State newState);

    void Awake() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

protected:
    void SetAnger();
    void Knockback(const glm::vec3& forward);
    void Blink();
    void SpawnCoins(bool isDead);
    void ShowKillAnnouncers();
    void SetRagdollEnabled(bool value);
    void Relax(float drag, float angularDrag, float velocityFactor);
    void EasyRelax();
    void BreakTapes();
    engine::Routine PlayBreakFree();
    engine::Routine TweenMaterialGray(float duration);
    void SetFloatRecursive(const char* name, float value);
    void FreezeSettledRagdoll();
    engine::Material* BodyMaterial() const;
    engine::Component* Player() const;
    // Idle, untouched and far from the player: nothing it does matters yet.
    bool Resting() const;
    int32_t CurrentLevel() const;
    static float Now();

    // ---- run time ----
    State state = State::None;
    bool overrideCanMove = true;
    bool bounded = false;
    int32_t boundCount = 0;
    std::vector<engine::Ref<Tape>> attachedTapes;
    bool tapeAttachAllowed = true;
    bool attachedToFixedBody = false;
    bool breakFreeInProcess = false;
    float firstTapeAttachTime = 0.0f;
    float lastTapeAttachTime = 0.0f;
    float lastBreakFreeTime = 0.0f;
    bool _brakeFree = false;
    float killedAt = 0.0f;
    bool ragdollFrozen = false;
    std::vector<engine::Ref<engine::Rigidbody>> ragdollBodies;  // gathered at death, for the freeze
    std::vector<engine::MeshRenderer*> rendererScratch_;        // SetFloatRecursive's list
    std::vector<engine::Rigidbody*> relaxBodies_;               // Relax's list
    bool wasAnger = false;
    bool angerHeld = false;
    bool angerPending = false;
    bool stoodDown = false;
    glm::quat viewOriginRotation{1, 0, 0, 0};

    engine::Ref<engine::MeshRenderer> skinnedMeshRenderer;
    engine::Ref<engine::HumanoidRig> rig;
    engine::Ref<engine::Animator> animator;
    engine::Ref<NavMeshAgentMediator> navMeshAgent;
    engine::Ref<EnemyBodyLocker> enemyBodyLocker;
    engine::Ref<engine::Component> coinsSpawner;     // implements ICoinsSpawner
    mutable engine::Ref<engine::Component> player;   // implements IPlayerTarget
    engine::Ref<Controllers::GameController> _gameController;

private:
    std::vector<engine::ScopedConnection> animationEvents_;
};
