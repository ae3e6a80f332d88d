/*
 * Moves the player through a state machine: Move follows the spline, Stage faces what the stage
 * points at, PendingMove waits out a fight, and Complete and Dead have no step of their own. The
 * steps do not move him but set targetPosition and targetLookRotation; Update() then eases the
 * transform towards them in every state. Spline triggers start stages, and the level controller
 * answers with BeginStage(), BeginMove() and Complete(). Dead is final.
 */
#include "play/Player.h"

#include <algorithm>
#include <cmath>

#include "core/controllers/GameController.h"
#include "core/utils/Vector3Ex.h"
#include "enemies/ShakerShaker.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "play/WalkableSpline.h"
#include "stages/Stage.h"
#include "tape/ITapeGun.h"

static engine::TypeBuilder<Player> reg_ = engine::TypeBuilder<Player>("Player")
                                              .Base<engine::Component>()
                                              .Field("MoveSpeed", &Player::MoveSpeed)
                                              .Field("LookSpeed", &Player::LookSpeed)
                                              .Field("LookEnemySpeed", &Player::LookEnemySpeed)
                                              .Field("DelayAfterBattle", &Player::DelayAfterBattle)
                                              .Field("MaxDelayAfterBattle", &Player::MaxDelayAfterBattle)
                                              .Field("MoveDamping", &Player::MoveDamping)
                                              .Field("footstepsAudioSource", &Player::footstepsAudioSource)
                                              .Field("deathGunPos", &Player::deathGunPos)
                                              .Field("deathGunRot", &Player::deathGunRot)
                                              .Field("TapeGun", &Player::tapeGun);

namespace {
constexpr float kDeathPoseSeconds = 0.4f;
constexpr float kFootstepsFade = 8.0f;
constexpr float kDeathStress = 2.0f;

glm::vec3 Horizontal(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}
}  // namespace

float Player::Now() const { return static_cast<float>(engine::Time::TimeSinceLevelLoad()); }

Stage* Player::CurrentStage() const { return currentStage.Get(); }

void Player::Awake() {
    shaker = engine::FindObjectOfType<ShakerShaker>();
    animator = GetComponentInChildren<engine::Animator>();
    // Puts the last throw far enough back that, with no throw yet, UpdatePendingMove() does not
    // wait for one: with a delay of 2, time 0 already reads as 3 seconds since.
    lastTapThrowTime = -(DelayAfterBattle + 1.0f);
    SetState(State::Move);
    if (auto* steps = footstepsAudioSource.Get()) {
        // Each step is its own sound, started by the walk cycle's feet.
        steps->Loop = false;
        steps->Volume = 1.0f;
    }
    targetPosition = GetTransform().Position();
    prevPosition = targetPosition;
}

void Player::Start() {
    gameController = engine::FindObjectOfType<Controllers::GameController>(true);
    path = engine::FindObjectOfType<WalkableSpline>();
    if (!path) {
        engine::Log::Error("{0}: Player found no WalkableSpline in the level; he stays where he is", GetName());
        return;
    }
    engine::PathSpline& spline = path->Spline();
    spline.Rebuild();
    totalSplineLength = static_cast<float>(spline.CalculateLength(0.0, 1.0));
    if (totalSplineLength <= 0.0f) return;
    // The start heading is taken one unit along the path: a length of 50 gives 0.02, and a path
    // shorter than one unit uses its end.
    const double ahead = std::clamp(1.0 / static_cast<double>(totalSplineLength), 0.0, 1.0);
    glm::vec3 d = Horizontal(spline.EvaluatePosition(ahead) - spline.EvaluatePosition(0.0));
    if (glm::dot(d, d) > 0.0f) {
        targetLookRotation = glm::normalize(d);
        // Set at once, so he does not start the level turning.
        GetTransform().SetForward(targetLookRotation);
    }
}

void Player::SetAnimFloat(const char* name, float v) {
    if (auto* a = animator.Get(); a && a->HasParameter(name)) a->SetFloat(name, v);
}

void Player::Update() {
    const float dt = engine::Time::DeltaTime();
    // Zeroed each frame, so the walk stops in each state but Move, where UpdateMove() sets it
    // again.
    SetAnimFloat("WalkSpeed", 0.0f);
    timeSinceTapeThrow = Now() - lastTapThrowTime;
    switch (state) {
        case State::Move: UpdateMove(); break;
        case State::Stage: UpdateStage(); break;
        case State::PendingMove: UpdatePendingMove(); break;
        default: break;
    }

    engine::Transform& t = GetTransform();
    t.SetPosition(Utils::Vector3Ex::SmoothStep(t.Position(), targetPosition, dt * MoveDamping));
    if (glm::dot(targetLookRotation, targetLookRotation) > 0.0f) {
        const glm::quat look = engine::Math::LookRotation(targetLookRotation);
        t.SetRotation(glm::normalize(glm::slerp(t.Rotation(), look, std::clamp(dt * LookSpeed, 0.0f, 1.0f))));
    }

    const float target = state == State::Move ? 1.0f : 0.0f;
    // Closes a share of the gap each frame: at 0.02 seconds, 8 * 0.02 is 16 percent of it.
    stepsVolume += (target - stepsVolume) * std::clamp(dt * kFootstepsFade, 0.0f, 1.0f);
}

// Steps sound only while walking, and not until the volume has faded in to 0.05.
void Player::Footstep() {
    if (state != State::Move || stepsVolume < 0.05f) return;
    ++stepsTaken;
    if (auto* steps = footstepsAudioSource.Get(); steps && steps->Clip) steps->PlayOneShot(steps->Clip, stepsVolume);
}

void Player::UpdateMove() {
    engine::Transform& t = GetTransform();
    // He waits with the start screen for the first touch, and while the shop opened from it is up
    // (walking on behind the shop took him through the level's first stop unseen).
    if (Controllers::GameController* gc = gameController.Get();
        gc && gc->gameModel &&
        (gc->GameModel().State == Models::GameState::StartMenu || gc->GameModel().State == Models::GameState::Loading ||
         gc->GameModel().State == Models::GameState::Shop)) {
        // Kept current while he waits, so the first walking frame measures no jump.
        prevPosition = t.Position();
        return;
    }
    SetAnimFloat("WalkSpeed", glm::distance(t.Position(), prevPosition));
    if (!path || totalSplineLength <= 0.0f) {
        prevPosition = t.Position();
        return;
    }
    engine::PathSpline& spline = path->Spline();
    const float dt = engine::Time::DeltaTime();
    const float oldDist = traveledDist;
    const float newDist = oldDist + MoveSpeed * dt;
    traveledDist = newDist;
    const double len = static_cast<double>(totalSplineLength);
    // A point one more frame's step ahead gives the heading. Progress is clamped to 1, so at the
    // path's end both points meet and the last heading stays, although traveledDist keeps growing.
    const glm::vec3 ahead = spline.EvaluatePosition(std::clamp((double(newDist) + double(MoveSpeed) * dt) / len, 0.0, 1.0));
    const double p = std::clamp(static_cast<double>(newDist) / len, 0.0, 1.0);
    const glm::vec3 current = spline.EvaluatePosition(p);
    // Stages begin here: a stage's trigger may stop the player within this call.
    spline.CheckTriggers(std::clamp(static_cast<double>(oldDist) / len, 0.0, 1.0), p);
    // The target is set even if a trigger has just stopped him, so he eases to the point this
    // frame reached.
    targetPosition = current;
    glm::vec3 d = ahead - current;
    if (glm::dot(d, d) > 0.0f) {
        d = glm::normalize(d);
        if (d.x != 0.0f || d.z != 0.0f) targetLookRotation = glm::vec3(d.x, 0.0f, d.z);
    }
    prevPosition = t.Position();
}

void Player::UpdateStage() {
    Stage* stage = currentStage.Get();
    lookEnemyPosition = stage ? stage->GetLookPoint() : std::nullopt;
    // Without a look point he keeps the heading he had.
    if (!lookEnemyPosition) return;
    const glm::vec3 d = Horizontal(*lookEnemyPosition - GetTransform().Position());
    if (glm::dot(d, d) > 0.0f) targetLookRotation = d;
}

// The spline answers in fractions of its length: at length 50, with 10 travelled and the stage at
// 0.5, 25 - 10 leaves 15. distanceLeft is not written when no stage lies ahead.
Stage* Player::StageAhead(float* distanceLeft) const {
    const WalkableSpline* spline = path.Get();
    if (!spline || totalSplineLength <= 0.0f) return nullptr;
    double at = 0.0;
    Stage* next = spline->StageAhead(double(traveledDist) / double(totalSplineLength), &at);
    if (next && distanceLeft) *distanceLeft = std::max(0.0f, float(at * double(totalSplineLength)) - traveledDist);
    return next;
}

// He walks on once the last throw is old enough, or at the latest when MaxDelayAfterBattle has
// passed: with 1 and 3 seconds, throwing every half second holds him for 3.
void Player::UpdatePendingMove() {
    if (timeSinceTapeThrow > DelayAfterBattle || Now() - changeStateTime > MaxDelayAfterBattle) SetState(State::Move);
}

void Player::BeginStage(Stage* stage) {
    currentStage = stage;
    SetState(State::Stage);
}

// targetLookRotation is left alone, so he goes on facing the fight until UpdateMove() turns him.
void Player::BeginMove() {
    lookEnemyPosition.reset();
    SetState(State::PendingMove);
}

void Player::Complete() { SetState(State::Complete); }

void Player::Hit() { SetState(State::Dead); }

// A gun component that is not an ITapeGun is ignored. The distance is negative while a strip
// grows.
void Player::OnUseTape(float usedDistance) {
    if (auto* gun = dynamic_cast<ITapeGun*>(tapeGun.Get())) gun->Rotate(usedDistance);
}

void Player::OnTapeThrow() {
    lastTapThrowTime = Now();
    if (auto* a = animator.Get(); a && a->HasParameter("TapeKnockBack")) a->SetTrigger("TapeKnockBack");
}

// Dead can never be left, which also makes OnDeadEvent fire only once. Setting the present state
// again changes nothing, so changeStateTime is not restarted and the PendingMove limit cannot be
// stretched.
void Player::SetState(State newState) {
    if (state == State::Dead || state == newState) return;
    state = newState;
    changeStateTime = Now();
    if (newState == State::Dead) OnDead();
}

void Player::OnDead() {
    if (engine::Component* gun = tapeGun.Get()) {
        // The tweens use a bare transform pointer, so each is linked to a Ref on the gun's object
        // and must not outlive it.
        engine::Transform* gt = &gun->GetTransform();
        engine::Ref<engine::SceneObject> obj(gun->GetSceneObject());
        auto alive = [obj] { return bool(obj); };
        auto& tweens = engine::TweenManager::Instance();
        tweens
            .To<glm::vec3>([gt] { return gt->LocalPosition(); }, [gt](glm::vec3 p) { gt->SetLocalPosition(p); }, deathGunPos,
                           kDeathPoseSeconds)
            .SetLink(alive);
        tweens
            .RotateTo([gt] { return gt->LocalRotation(); }, [gt](glm::quat q) { gt->SetLocalRotation(q); },
                      engine::Math::Euler(deathGunRot), kDeathPoseSeconds)
            .SetLink(alive);
    }
    if (auto* a = animator.Get(); a && a->HasParameter("Dead")) a->SetBool("Dead", true);
    // The state is already Dead here, so listeners see a dead player.
    OnDeadEvent.Raise();
    if (auto* s = shaker.Get()) s->InduceStress(kDeathStress);
}
