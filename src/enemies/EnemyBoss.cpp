/*
 * Counts the binds the boss survives and, when the countdown runs out, starts a coroutine that
 * tears off the tape, leaps to the next point and returns the boss to idle. While runAwayInProcess
 * is set, Update forbids new tape and skips the base update, and Bound starts no second leap. The
 * point index rises at the end of a leap, so each completed run uses up one point.
 */
#include "enemies/EnemyBoss.h"

#include <algorithm>

#include "enemies/EnemyBodyLocker.h"
#include "enemies/NavMeshAgentMediator.h"
#include "enemies/ShakerShaker.h"
#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<EnemyBoss::RunAwayConfig> regRunAway_ =
    engine::TypeBuilder<EnemyBoss::RunAwayConfig>("EnemyBoss.RunAwayConfig")
        .Field("BoundsToRun", &EnemyBoss::RunAwayConfig::BoundsToRun)
        .Field("Points", &EnemyBoss::RunAwayConfig::Points)
        .Field("JumpPower", &EnemyBoss::RunAwayConfig::JumpPower)
        .Field("JumpSpeed", &EnemyBoss::RunAwayConfig::JumpSpeed)
        .Field("JumpEase", &EnemyBoss::RunAwayConfig::JumpEase)
        .Field("EndAnimationOffset", &EnemyBoss::RunAwayConfig::EndAnimationOffset)
        .Field("JumpDelay", &EnemyBoss::RunAwayConfig::JumpDelay)
        .Field("LookDelay", &EnemyBoss::RunAwayConfig::LookDelay)
        .Field("LookDuration", &EnemyBoss::RunAwayConfig::LookDuration);

static engine::TypeBuilder<EnemyBoss> reg_ =
    engine::TypeBuilder<EnemyBoss>("EnemyBoss").Base<Enemy>().Field("ConfigRunAway", &EnemyBoss::ConfigRunAway);

namespace {
constexpr float kAfterTearWait = 1.0f;
constexpr float kLandingShakeDelay = 0.2f;
constexpr float kLandingStress = 1.0f;
}  // namespace

void EnemyBoss::Awake() {
    Enemy::Awake();
    // 0 is a boss that never runs (its counter is never 1 before a decrease); only a negative
    // count is a mistake.
    if (ConfigRunAway.BoundsToRun < 0) {
        engine::Log::Error("EnemyBoss {0}: BoundsToRun {1} is negative; using 0 (never runs away)", GetName(), ConfigRunAway.BoundsToRun);
        ConfigRunAway.BoundsToRun = 0;
    }
    boundsToRunAway = ConfigRunAway.BoundsToRun;
    shaker = engine::FindObjectOfType<ShakerShaker>();
}

void EnemyBoss::Bound(const glm::vec3& forward) {
    // The base class goes first because this bind may kill; a killed boss neither counts it nor
    // runs.
    Enemy::Bound(forward);
    if (IsKilled()) return;
    // With BoundsToRun 2, the first bind takes the counter from 2 to 1; the second finds 1,
    // refills it to 2 and starts a run. The refill happens even when no run can start.
    const int32_t before = boundsToRunAway--;
    if (before == 1) {
        boundsToRunAway = ConfigRunAway.BoundsToRun;
        // Tape may still bind it in mid-air; a second leap to the same point must not start.
        if (curRunAwayNum < int32_t(ConfigRunAway.Points.size()) && !runAwayInProcess) StartRoutine(RunAway());
    }
}

// Starts a run without touching the bind countdown.
void EnemyBoss::_RunAway() { StartRoutine(RunAway()); }

void EnemyBoss::Update() {
    if (runAwayInProcess) {
        tapeAttachAllowed = false;
        return;
    }
    // Read before the base update, so the tape permission and the idle turn below go by one value
    // for the whole frame.
    const bool wasBreakingFree = breakFreeInProcess;
    tapeAttachAllowed = !wasBreakingFree;
    Enemy::Update();
    if (wasBreakingFree) return;
    if (state == State::Idle) {
        engine::Component* target = Player();
        if (!target) return;
        glm::vec3 to = target->GetTransform().Position() - GetTransform().Position();
        // Height is dropped so the boss turns without tilting, and the length test keeps normalize
        // from dividing by zero.
        to.y = 0.0f;
        if (glm::length(to) < 1e-5f) return;
        engine::Transform& t = GetTransform();
        // The frame time serves as the fraction of the remaining angle: a 0.02 s frame turns it 2%
        // of the way, so the turn slows as it nears the player.
        t.SetRotation(glm::slerp(t.Rotation(), engine::Math::LookRotation(glm::normalize(to)),
                                 std::clamp(engine::Time::DeltaTime(), 0.0f, 1.0f)));
    }
}

engine::Routine EnemyBoss::RunAway() {
    // Also covers a start through _RunAway, which does not test the index itself.
    if (curRunAwayNum >= int32_t(ConfigRunAway.Points.size())) co_return;
    // The leap writes the position through a tween, so the agent is switched off first.
    if (navMeshAgent) navMeshAgent->SetEnabled(false);
    overrideCanMove = false;
    runAwayInProcess = true;

    while (breakFreeInProcess) co_await engine::NextFrame();
    // With no strips on it the boss skips this wait and goes straight to the leap.
    if (!attachedTapes.empty()) {
        BreakTapes();
        co_await engine::WaitSeconds(kAfterTearWait);
    }

    OnRunAwayBegin.Raise();
    if (animator) animator->SetBool("PowerJump", true);

    engine::Transform& self = GetTransform();
    const engine::Ref<engine::SceneObject>& point = ConfigRunAway.Points[size_t(curRunAwayNum)];
    // A missing point keeps the boss where it is: the jump lands on its own spot.
    const glm::vec3 p = point ? point->GetTransform().Position() : self.Position();
    // The full distance, height included; it decides the flight time below.
    const float dst = glm::distance(self.Position(), p);
    // The leap moves the root, so the model is first brought back onto it.
    if (View) View->GetTransform().SetLocalPosition(glm::vec3(0.0f));

    auto& tweens = engine::TweenManager::Instance();
    // The tween callbacks hold this Ref and test it, so a destroyed boss is neither read nor
    // moved.
    engine::Ref<engine::SceneObject> me(GetSceneObject());
    glm::vec3 look(p.x - self.Position().x, 0.0f, p.z - self.Position().z);
    // A point straight above, below or at the boss gives no heading, so the turn is left out.
    if (glm::length(look) > 1e-5f) {
        tweens.RotateTo([me] { return me ? me->GetTransform().Rotation() : glm::quat(1, 0, 0, 0); },
                        [me](glm::quat q) {
                            if (me) me->GetTransform().SetRotation(q);
                        },
                        engine::Math::LookRotation(glm::normalize(look)), ConfigRunAway.LookDuration)
            .SetDelay(ConfigRunAway.LookDelay)
            .SetLink(engine::LinkTo(this));
    }

    // The turn runs during this wait. With the defaults it ends after 0.3 s, 0.2 s before the leap
    // begins.
    co_await engine::WaitSeconds(ConfigRunAway.JumpDelay);

    float duration = 0.0f;
    // A distance of 16 at speed 8 gives a leap of 2 s.
    if (ConfigRunAway.JumpSpeed > 0.0f) duration = dst / ConfigRunAway.JumpSpeed;
    else engine::Log::Error("EnemyBoss {0}: JumpSpeed {1} is not positive; it lands at once", GetName(), ConfigRunAway.JumpSpeed);
    tweens.Jump([me, p] { return me ? me->GetTransform().Position() : p; },
                [me](glm::vec3 v) {
                    if (me) me->GetTransform().SetPosition(v);
                },
                p, ConfigRunAway.JumpPower, 1, duration)
        .SetEase(ConfigRunAway.JumpEase)
        .SetLink(engine::LinkTo(this));
    // For a 2 s leap and an offset of 0.5 the routine goes on after 1.5 s, while the tween still
    // carries the boss for the last half second.
    co_await engine::WaitSeconds(duration - ConfigRunAway.EndAnimationOffset);

    BreakTapes();
    if (enemyBodyLocker) enemyBodyLocker->UnlockAll();
    bounded = false;
    attachedToFixedBody = false;

    // The delayed call captures a copy of the Ref instead of this. Its delay counts from here, so
    // an EndAnimationOffset of 0.2 makes the shake coincide with the touchdown.
    engine::Ref<ShakerShaker> s = shaker;
    Invoke(
        [s] {
            if (s) s->InduceStress(kLandingStress);
        },
        kLandingShakeDelay, true);

    if (animator) animator->SetBool("PowerJump", false);
    runAwayInProcess = false;
    overrideCanMove = true;
    // A boss killed in mid-air stays dead.
    if (!IsKilled()) SetState(State::Idle);
    OnRunAwayComplete.Raise();
    // Raised after the event, so listeners still read the number of the point just reached, 0 on
    // the first run.
    curRunAwayNum += 1;
}
