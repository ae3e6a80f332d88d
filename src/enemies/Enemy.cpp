/*
 * Runs an enemy from its first strip of tape to its death. Bound counts the binds: each one short
 * of MaxBounds knocks the enemy back and, after a delay, angers it into chasing, while the last
 * one kills it and hands its body to the ragdoll. Update sets the animation speeds in every state,
 * but steers the agent and starts break-frees only while the enemy is moving to the player.
 * PlayBreakFree suspends the chase, drops the strips and then clears the binding. Tweens and
 * delayed callbacks hold a Ref to the enemy, agent or icon and test it, because they may fire
 * after it is gone.
 */
#include "enemies/Enemy.h"

#include <algorithm>

#include "core/controllers/GameController.h"
#include "enemies/EnemyAnimationEventsCaster.h"
#include "enemies/EnemyBodyLocker.h"
#include "enemies/EnemyIk.h"
#include "enemies/EnemyPartsLookup.h"
#include "enemies/DamagePopup.h"
#include "enemies/ICoinsSpawner.h"
#include "enemies/IPlayerTarget.h"
#include "enemies/NavMeshAgentMediator.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "tape/Tape.h"

static engine::TypeBuilder<Enemy::BreakFreeConfig> regBreakFree_ =
    engine::TypeBuilder<Enemy::BreakFreeConfig>("Enemy.BreakFreeConfig")
        .Field("Enabled", &Enemy::BreakFreeConfig::Enabled)
        .Field("MinDelayAfterFirstTape", &Enemy::BreakFreeConfig::MinDelayAfterFirstTape)
        .Field("MinDelayAfterLastTape", &Enemy::BreakFreeConfig::MinDelayAfterLastTape)
        .Field("MinDelayBetweenBreakFree", &Enemy::BreakFreeConfig::MinDelayBetweenBreakFree)
        .Field("BreakFreeFX", &Enemy::BreakFreeConfig::BreakFreeFX);

static engine::TypeBuilder<Enemy> reg_ = engine::TypeBuilder<Enemy>("Enemy")
                                             .Base<engine::Component>()
                                             .Field("idleAnimation", &Enemy::idleAnimation)
                                             .Field("TensionResistance", &Enemy::tensionResistance)
                                             .Field("AttackDistance", &Enemy::AttackDistance)
                                             .Field("AngryDuration", &Enemy::AngryDuration)
                                             .Field("MaxBounds", &Enemy::MaxBounds)
                                             .Field("RagdollAllowed", &Enemy::RagdollAllowed)
                                             .Field("CanMove", &Enemy::CanMove)
                                             .Field("MaxSpeed", &Enemy::MaxSpeed)
                                             .Field("BoundedSpeed", &Enemy::BoundedSpeed)
                                             .Field("announcers", &Enemy::announcers)
                                             .Field("Popup", &Enemy::Popup)
                                             .Field("AngerIcon", &Enemy::AngerIcon)
                                             .Field("SpineRB", &Enemy::SpineRB)
                                             .Field("HeadRB", &Enemy::HeadRB)
                                             .Field("View", &Enemy::View)
                                             .Field("Ik", &Enemy::Ik)
                                             .Field("ConfigBreakFree", &Enemy::ConfigBreakFree)
                                             .Field("KillForce", &Enemy::KillForce)
                                             .Field("KillDragStart", &Enemy::KillDragStart)
                                             .Field("KillDragEnd", &Enemy::KillDragEnd)
                                             .Field("KillVelocityDragOverTime", &Enemy::KillVelocityDragOverTime)
                                             .Field("KillRelaxDuration", &Enemy::KillRelaxDuration)
                                             .Field("RagdollFreezeDelay", &Enemy::RagdollFreezeDelay)
                                             .Field("RagdollFreezeSpeed", &Enemy::RagdollFreezeSpeed)
                                             .Field("SpawnOnlyOnDeath", &Enemy::SpawnOnlyOnDeath)
                                             .Field("animationSpeed", &Enemy::animationSpeed);

namespace {
constexpr float kAggressionDelay = 0.5f;
constexpr float kKnockbackDuration = 0.1f;
constexpr float kKnockbackStep = 0.2f;
constexpr glm::vec4 kBlinkColor{1.0f, 1.0f, 1.0f, 0.62f};
constexpr glm::vec4 kBlinkEndColor{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kBlinkDuration = 0.31f;
constexpr float kGrayOutDuration = 0.2f;
constexpr float kAngerJumpPower = 0.001f;
constexpr float kAngerJumpDuration = 0.3f;
constexpr float kDeathLift = 0.3f;
constexpr float kBreakFreeFxHeight = 3.0f;
constexpr float kAfterBreakFreeWait = 1.0f;
// Legs never play slower than this fraction while the enemy walks slowly.
constexpr float kMinLowerAnimationFactor = 0.3f;
// An idle enemy untouched and this far from the player (a stop or more ahead) poses only every
// few frames; at that distance it stands a few dozen pixels tall.
constexpr float kRestingDistance = 30.0f;
constexpr int kRestingAnimationInterval = 4;
}  // namespace

// The shared clock of the tape, break-free and death timestamps, which are only compared with one
// another.
float Enemy::Now() { return static_cast<float>(engine::Time::TimeSinceLevelLoad()); }

NavMeshAgentMediator* Enemy::Mediator() const { return navMeshAgent.Get(); }
EnemyBodyLocker* Enemy::BodyLocker() const { return enemyBodyLocker.Get(); }

engine::Component* Enemy::Player() const {
    // Looked up again while the cached reference is empty, so a player that appears after Awake is
    // still found.
    if (!player) player = IPlayerTarget::Find();
    return player.Get();
}

int32_t Enemy::CurrentLevel() const {
    // Without a game controller the level reads as 0, which also turns off coins and kill texts.
    if (!_gameController) return 0;
    return _gameController->GameModel().Level;
}

engine::Material* Enemy::BodyMaterial() const {
    // The rig's limbs share one material of their own: flashing it reaches the whole body, while a
    // renderer's own copy would flash one limb.
    if (engine::HumanoidRig* r = rig.Get())
        if (engine::Material* m = r->BodyMaterial().get()) return m;
    // Without a rig material the renderer found in Awake is used. With neither the result is null,
    // so callers test it before writing.
    engine::MeshRenderer* r = skinnedMeshRenderer.Get();
    return r ? r->GetMaterial().get() : nullptr;
}

// ---- creation ---------------------------------------------------------------------------------

void Enemy::Awake() {
    engine::TweenSubsystem::Ensure();
    attachedTapes.reserve(16);  // strips stick to an enemy in play
    const std::string& name = GetName();
    // The body is built by the rig below; it has to exist before its parts are looked up.
    rig = GetComponentInChildren<engine::HumanoidRig>();
    if (rig) rig->Build();
    // The spawner is found by its interface, and the first match wins. It is stored as a component
    // so that the reference can tell when it is gone; SpawnCoins casts it back.
    for (engine::Component* c : GetComponents<engine::Component>())
        if (dynamic_cast<ICoinsSpawner*>(c)) {
            coinsSpawner = c;
            break;
        }
    enemyBodyLocker = GetComponent<EnemyBodyLocker>();
    navMeshAgent = GetComponent<NavMeshAgentMediator>();
    skinnedMeshRenderer = GetComponentInChildren<engine::MeshRenderer>();
    animator = GetComponentInChildren<engine::Animator>();
    _gameController = engine::FindObjectOfType<Controllers::GameController>();
    player = IPlayerTarget::Find();

    // Without these two no strip can ever bind or slow this enemy, and its stage could never be
    // won: the template is broken.
    if (!enemyBodyLocker) engine::Log::Error("Enemy {0}: no EnemyBodyLocker on its object; tape will not lock its body halves", name);
    if (!GetComponentInChildren<EnemyPartsLookup>())
        engine::Log::Error("Enemy {0}: no EnemyPartsLookup below it; tape cannot tell its limbs from props", name);
    // Bound raises its count before testing it for equality with MaxBounds, so a limit of 0 would
    // be stepped over and the enemy could not be killed by tape.
    if (MaxBounds < 1) {
        engine::Log::Error("Enemy {0}: MaxBounds {1} is below 1; using 1", name, MaxBounds);
        MaxBounds = 1;
    }
    // Optional parts: their behaviour is skipped.
    if (!navMeshAgent) engine::Log::Warning("Enemy {0}: no NavMeshAgentMediator; it will not chase", name);
    if (!coinsSpawner) engine::Log::Debug("Enemy {0}: no coins spawner; it drops no coins", name);
    if (!animator) engine::Log::Warning("Enemy {0}: no Animator below it; it will not animate", name);

    for (EnemyAnimationEventsCaster* caster : GetComponentsInChildren<EnemyAnimationEventsCaster>(true)) {
        engine::Ref<Enemy> self(this);
        animationEvents_.emplace_back(caster->OnHit.Subscribe([self] {
            if (self) self->AnimationEventHit();
        }));
        animationEvents_.emplace_back(caster->OnBrakeFree.Subscribe([self] {
            if (self) self->OnAnimationBrakeFree();
        }));
    }

    // Kinematic bodies leave the pose to the animator until Kill or EnableRD releases them.
    SetRagdollEnabled(false);
    SetState(State::Idle);
    // Kept because the chase puts the view back to this rotation every frame.
    if (View) viewOriginRotation = View->GetTransform().LocalRotation();
    if (AngerIcon) AngerIcon->SetActive(false);
}

// ---- tape -------------------------------------------------------------------------------------

void Enemy::OnTapeAttached(const std::vector<TapeBodyRef>&, const std::vector<TapeBodyRef>&, Tape* tape) {
    if (!tape) return;
    engine::Ref<Tape> ref(tape);
    // A strip reported twice is stored once and does not renew lastTapeAttachTime, so repeated
    // notices cannot put off a break-free.
    if (std::find(attachedTapes.begin(), attachedTapes.end(), ref) != attachedTapes.end()) return;
    // BreakTapes empties the list, so the first strip after a break-free starts this delay over.
    if (attachedTapes.empty()) firstTapeAttachTime = Now();
    lastTapeAttachTime = Now();
    attachedTapes.push_back(ref);
}

void Enemy::LockBody(TapeRigidbody* body) {
    if (enemyBodyLocker) enemyBodyLocker->OnBodyLocked(body);
}

// Counts one bind and reacts to it. With MaxBounds 3, the first and second calls knock the enemy
// back, flash it and may drop coins; the third kills it, and later calls return at once.
void Enemy::Bound(const glm::vec3& forward) {
    if (state == State::Killed) return;
    bounded = true;
    boundCount += 1;
    if (boundCount == MaxBounds) {
        Kill(forward);
    } else {
        Knockback(forward);
        Blink();
        SpawnCoins(false);
    }
    // Raised for the fatal bind too, after Kill has run, so listeners hear OnKilled before OnBound
    // in that case.
    OnBound.Raise(this);
    engine::Ref<Enemy> self(this);
    // Also scheduled after a fatal bind, where it has no effect because Aggression acts only on an
    // idle enemy.
    Invoke(
        [self] {
            if (self) self->Aggression();
        },
        kAggressionDelay, true);
}

// While this is set, Update does not chase and Kill gives the head no push. PlayBreakFree clears
// it.
void Enemy::OnAttachedToFixedBody() { attachedToFixedBody = true; }

void Enemy::Knockback(const glm::vec3& forward) {
    if (!CanMove) return;
    engine::Ref<NavMeshAgentMediator> agent = navMeshAgent;
    // The tweened value is ignored: the tween serves as a timer that pushes the agent at each
    // step. The mesh test is repeated every time because the agent can leave the mesh between
    // steps.
    engine::TweenManager::Instance()
        .FromTo<float>(0.0f, 1.0f, [agent, forward](float) {
            if (agent && agent->isOnNavMesh()) agent->Move(forward * kKnockbackStep);
        }, kKnockbackDuration)
        .SetLink(engine::LinkTo(this));
}

void Enemy::Blink() {
    engine::Material* m = BodyMaterial();
    if (!m) return;
    // The flash starts at full strength at once; the tween only fades it out, reading its starting
    // colour back from the material.
    m->SetColor("_Color2", kBlinkColor);
    engine::Ref<Enemy> self(this);
    engine::TweenManager::Instance()
        .To<glm::vec4>(
            [self] {
                engine::Material* mat = self ? self->BodyMaterial() : nullptr;
                return mat ? mat->GetColor("_Color2") : kBlinkEndColor;
            },
            [self](glm::vec4 c) {
                if (engine::Material* mat = self ? self->BodyMaterial() : nullptr) mat->SetColor("_Color2", c);
            },
            kBlinkEndColor, kBlinkDuration)
        .SetLink(engine::LinkTo(this));
}

// Bound passes false for a bind the enemy survives and Kill passes true, so one bind asks for
// coins at most once. SpawnOnlyOnDeath leaves just the second case.
void Enemy::SpawnCoins(bool isDead) {
    if (CurrentLevel() <= 0) return;
    if (SpawnOnlyOnDeath && !isDead) return;
    if (auto* spawner = dynamic_cast<ICoinsSpawner*>(coinsSpawner.Get())) spawner->Spawn();
}

// ---- death ------------------------------------------------------------------------------------

void Enemy::Kill(const glm::vec3& forward) {
    if (state == State::Killed) return;
    // The animator goes off before the bodies turn dynamic; otherwise it would keep posing the
    // limbs that physics now moves.
    if (animator) animator->SetEnabled(false);
    SetRagdollEnabled(true);
    // The zero factor stops every body except the spine, so the fall starts from rest. It has to
    // come before the head's push below, which it would otherwise wipe out.
    Relax(KillDragStart, KillDragStart, 0.0f);
    EasyRelax();
    SetState(State::Killed);
    killedAt = Now();
    // Collected once for FreezeSettledRagdoll. Without a ragdoll the list stays empty, and the
    // freeze check returns at its first line.
    ragdollBodies.clear();
    if (RagdollAllowed)
        for (engine::Rigidbody* rb : GetComponentsInChildren<engine::Rigidbody>(true)) ragdollBodies.emplace_back(rb);
    // A velocity change, mass ignored. Written as a velocity: the body turned dynamic a moment ago
    // and a velocity-change force given before its next physics step is lost.
    if (!attachedToFixedBody && HeadRB)
        HeadRB->SetVelocity(HeadRB->Velocity() + (forward + glm::vec3(0.0f, kDeathLift, 0.0f)) * KillForce);
    OnKilled.Raise(this);
    SpawnCoins(true);
    ShowKillAnnouncers();
}

void Enemy::SetRagdollEnabled(bool value) {
    if (value) {
        // RagdollAllowed bars only the way into the ragdoll; making the bodies kinematic again is
        // open to any enemy.
        if (!RagdollAllowed) return;
        // The ragdoll falls in the level, not in whatever carried the enemy.
        GetTransform().SetParent(nullptr, true);
        for (engine::Rigidbody* rb : GetComponentsInChildren<engine::Rigidbody>(true)) rb->SetIsKinematic(false);
    } else {
        for (engine::Rigidbody* rb : GetComponentsInChildren<engine::Rigidbody>(true)) rb->SetIsKinematic(true);
    }
}

// Called every frame after death until it succeeds. Once the delay is over and no dynamic body
// exceeds the limits, all of them become kinematic and cost no more simulation.
void Enemy::FreezeSettledRagdoll() {
    if (ragdollFrozen || ragdollBodies.empty() || Now() - killedAt < RagdollFreezeDelay) return;
    const float linear = RagdollFreezeSpeed * RagdollFreezeSpeed;
    // Both limits are squares, which saves the roots, so a factor of 4 allows twice the speed. A
    // RagdollFreezeSpeed of 0.1 gives 0.01 and 0.04, that is 0.1 linear and 0.2 angular.
    const float angular = 4.0f * linear;
    for (const auto& ref : ragdollBodies) {
        const engine::Rigidbody* rb = ref.Get();
        if (!rb || rb->IsKinematic()) continue;
        const glm::vec3 v = rb->Velocity(), w = rb->AngularVelocity();
        // One body still moving too fast postpones the freeze of the whole ragdoll to a later
        // frame, so no limb stiffens while the others fall.
        if (glm::dot(v, v) > linear || glm::dot(w, w) > angular) return;
    }
    for (const auto& ref : ragdollBodies)
        if (engine::Rigidbody* rb = ref.Get()) rb->SetIsKinematic(true);
    ragdollFrozen = true;
}

void Enemy::Relax(float drag, float angularDrag, float velocityFactor) {
    // Called every frame of a relaxing tween: the list keeps its room.
    GetSceneObject()->GetComponentsInChildren(relaxBodies_, true);
    for (engine::Rigidbody* rb : relaxBodies_) {
        // The spine keeps its own drag and velocity throughout.
        if (rb == SpineRB.Get()) continue;
        rb->SetDrag(drag);
        rb->SetAngularDrag(angularDrag);
        // The factor compounds over the calls of a tween: at 0.9 a body keeps 0.81 of its velocity
        // after two calls, before drag and collisions.
        rb->SetVelocity(rb->Velocity() * velocityFactor);
        rb->SetAngularVelocity(rb->AngularVelocity() * velocityFactor);
    }
}

void Enemy::EasyRelax() {
    engine::Ref<Enemy> self(this);
    engine::TweenManager::Instance()
        .FromTo<float>(KillDragStart, KillDragEnd, [self](float x) {
            // Angular drag runs at twice the linear drag: when the tween reaches 1.5, bodies get
            // 1.5 and 3.
            if (self) self->Relax(x, 2.0f * x, self->KillVelocityDragOverTime);
        }, KillRelaxDuration)
        .SetLink(engine::LinkTo(this));
}

void Enemy::ShowKillAnnouncers() {
    if (CurrentLevel() <= 0) return;
    if (!Popup) return;
    engine::SceneObject* copy = engine::Instantiate(Popup, &GetTransform());
    if (!copy) return;
    if (auto* popup = copy->GetComponent<DamagePopup>()) {
        // The text is set before the copy is activated, because DamagePopup::Start measures it to
        // find a free landing place.
        if (!announcers.empty()) popup->Show(announcers[size_t(engine::Random::Range(0, int(announcers.size())))]);
    } else {
        engine::Log::Error("Enemy {0}: its Popup template has no DamagePopup; no kill text", GetName());
    }
    copy->SetActive(true);
}

engine::Routine Enemy::TweenMaterialGray(float duration) {
    engine::Material* body = BodyMaterial();
    const float start = Now();
    float passed = 0.0f;
    // The test sees the time of the previous pass, so the pass that goes beyond the duration still
    // writes. With 0.2 seconds, 0.1 gives 0.5, and 0.21 is clamped to exactly 1 before the loop
    // ends. A zero duration writes 1 at once.
    while (passed <= duration) {
        passed = Now() - start;
        const float v = std::clamp(duration > 0.0f ? passed / duration : 1.0f, 0.0f, 1.0f);
        if (body) body->SetFloat("_GrayScale", v);
        SetFloatRecursive("_GrayScale", v);
        co_await engine::NextFrame();
    }
}

void Enemy::SetFloatRecursive(const char* name, float value) {
    // Runs each frame of a fade: the list keeps its capacity between calls.
    GetSceneObject()->GetComponentsInChildren(rendererScratch_, true);
    for (engine::MeshRenderer* r : rendererScratch_)
        if (auto m = r->GetMaterial()) m->SetFloat(name, value);
}

// ---- states -----------------------------------------------------------------------------------

bool Enemy::IsState(std::initializer_list<State> states) const {
    return std::find(states.begin(), states.end(), state) != states.end();
}

// Switches state and runs its entry effects; setting the current state again does nothing. No
// transition is refused here, so callers must check first that the enemy is not already dead.
void Enemy::SetState(State newState) {
    if (newState == state) return;
    state = newState;
    // Cleared on every change so the run stops with the chase; entering MoveToPlayer sets it again
    // below.
    if (animator) animator->SetBool("Move", false);
    switch (newState) {
        case State::Killed:
            if (AngerIcon) AngerIcon->SetActive(false);
            StartRoutine(TweenMaterialGray(kGrayOutDuration));
            break;
        case State::Attack:
            if (AngerIcon) AngerIcon->SetActive(false);
            if (animator) animator->SetBool("Attack", true);
            break;
        case State::MoveToPlayer:
            SetAnger();
            if (CanMove && animator) animator->SetBool("Move", true);
            break;
        default:
            break;
    }
}

void Enemy::SetAnger() {
    // The angry look and OnAnger happen once. The flag also keeps Resting false from then on, so
    // the enemy is animated every frame.
    if (wasAnger) return;
    wasAnger = true;
    if (Ik) Ik->SetEnabled(true);
    if (AngerIcon) {
        AngerIcon->SetActive(true);
        engine::Ref<engine::SceneObject> icon = AngerIcon;
        // The icon's own place is the target of the jump, so it hops and comes back to where it
        // was. With an AngryDuration of 2 it is hidden after 0.3 + 2 = 2.3 seconds.
        const glm::vec3 at = icon->GetTransform().LocalPosition();
        auto& tweens = engine::TweenManager::Instance();
        // The getter holds the handle alone, small enough to keep in the callable itself; a gone
        // icon is never written, so what it reads then does not matter.
        engine::Tween jump = tweens.Jump([icon] { return icon ? icon->GetTransform().LocalPosition() : glm::vec3(0.0f); },
                                         [icon](glm::vec3 p) {
                                             if (icon) icon->GetTransform().SetLocalPosition(p);
                                         },
                                         at, kAngerJumpPower, 1, kAngerJumpDuration);
        tweens.CreateSequence()
            .Append(jump)
            .AppendInterval(AngryDuration)
            .AppendCallback([icon] {
                if (icon) icon->SetActive(false);
            })
            .SetLink(engine::LinkTo(this));
    }
    if (engine::Material* m = BodyMaterial()) m->SetFloat("_Blend", 1.0f);
    OnAnger.Raise(this);
}

// The way into the chase. An enemy that is already chasing, attacking or dead ignores it, and one
// whose anger is held only remembers the request.
void Enemy::Aggression() {
    if (stoodDown || state != State::Idle) return;
    if (angerHeld) {
        angerPending = true;
        return;
    }
    SetState(State::MoveToPlayer);
}

void Enemy::HoldAnger() {
    if (!stoodDown) angerHeld = true;
}

void Enemy::ReleaseAnger() {
    if (stoodDown || !angerHeld) return;
    // The hold has to be lifted before Aggression runs, or the call would merely mark itself
    // pending again. An enemy bound while held thus starts its chase here, without another delay.
    angerHeld = false;
    if (angerPending) {
        angerPending = false;
        Aggression();
    }
}

// Takes the enemy out of the fight. From then on Aggression, HoldAnger and ReleaseAnger all return
// early, so a delayed call from an earlier bind cannot restart the chase.
void Enemy::StandDown() {
    stoodDown = true;
    angerHeld = true;
    angerPending = false;
    // An idle enemy has nothing to undo, and a dead one must not be put back to Idle.
    if (!IsState({State::MoveToPlayer, State::Attack})) return;
    // Back to its idle dance, without the angry look; the per-frame step parks its agent.
    SetState(State::Idle);
    // SetState raises this parameter on attack but does not lower it, so it is cleared here.
    if (animator) animator->SetBool("Attack", false);
    if (AngerIcon) AngerIcon->SetActive(false);
    if (Ik) Ik->SetEnabled(false);
    if (engine::Material* m = BodyMaterial()) m->SetFloat("_Blend", 0.0f);
}

void Enemy::SetSpeed(float value) {
    // MaxSpeed is also the divisor of the leg rate in Update, so changing both keeps an unbound
    // enemy's legs at full rate at any chase speed.
    if (navMeshAgent) navMeshAgent->Speed = value;
    MaxSpeed = value;
}

void Enemy::AnimationEventHit() {
    // A hit event that arrives after the enemy has left the attack is dropped. Distance is not
    // tested again; it was checked when the attack began.
    if (state != State::Attack) return;
    if (auto* target = IPlayerTarget::Of(Player())) target->Hit();
}

// Drops the body into the ragdoll without killing: the state stays as it is, so there is no
// OnKilled, no grey fade and no freezing of the settled bodies.
void Enemy::EnableRD() {
    if (animator) animator->SetEnabled(false);
    SetRagdollEnabled(true);
}

// ---- each frame -------------------------------------------------------------------------------

void Enemy::Update() {
    const float upper = enemyBodyLocker ? enemyBodyLocker->UpperSpeed() : 1.0f;
    const float lower = enemyBodyLocker ? enemyBodyLocker->LowerSpeed() : 1.0f;
    if (animator && animator->Enabled()) {
        animator->UpdateInterval = Resting() ? kRestingAnimationInterval : 1;
        animator->SetInteger("idle", static_cast<int32_t>(idleAnimation));
        // An enemy without a chase speed (or without an agent) animates its legs at full rate
        // rather than dividing by zero.
        float r = 1.0f;
        // At speed 1 of 5 the ratio 0.2 is raised to 0.3, and a speed of 0 gives 0.3 as well. The
        // locker's lower factor is multiplied in afterwards, so it can still bring the legs below
        // this floor.
        if (navMeshAgent && MaxSpeed > 0.0f) r = std::max(kMinLowerAnimationFactor, navMeshAgent->Speed / MaxSpeed);
        animator->SetFloat("SpeedUpper", animationSpeed * upper);
        animator->SetFloat("SpeedLower", animationSpeed * r * lower);
        // Off a ledge the legs stop running: a body in the air while the agent flies down.
        if (animator->HasParameter("Jump")) {
            const engine::NavMeshAgent* legs = navMeshAgent ? navMeshAgent->Agent() : nullptr;
            animator->SetBool("Jump", legs && legs->IsTraversingLink());
        }
    }

    if (state == State::Killed) FreezeSettledRagdoll();
    // Every other state switches the agent off each frame, which is how an enemy that attacks,
    // dies or stands down comes to a halt.
    if (state != State::MoveToPlayer) {
        if (navMeshAgent) navMeshAgent->SetEnabled(false);
        return;
    }

    // All three waits must be over, and each new strip renews the second. With waits of 5 after
    // the first and 2 after the last, strips at 10 and 14 allow a break-free only after 16, if the
    // previous one is long enough ago.
    const float now = Now();
    // A running break-free ignores a second start; not starting it keeps the frame free of a new
    // routine each frame while the tearing clip plays.
    if (ConfigBreakFree.Enabled && !breakFreeInProcess && !attachedTapes.empty() &&
        now - firstTapeAttachTime > ConfigBreakFree.MinDelayAfterFirstTape &&
        now - lastTapeAttachTime > ConfigBreakFree.MinDelayAfterLastTape &&
        now - lastBreakFreeTime > ConfigBreakFree.MinDelayBetweenBreakFree)
        StartRoutine(PlayBreakFree());

    if (!navMeshAgent) return;
    engine::Component* target = Player();
    if (!attachedToFixedBody && CanMove && overrideCanMove && target) {
        const bool lowerLocked = enemyBodyLocker && enemyBodyLocker->LowerLocked();
        // Set again every frame, so a lock or a break-free takes effect at once. Locked legs win
        // over the bound speed, which wins over the full one.
        navMeshAgent->Speed = lowerLocked ? 0.0f : (bounded ? BoundedSpeed : MaxSpeed);
        navMeshAgent->SetEnabled(true);
        const glm::vec3 playerPos = target->GetTransform().Position();
        navMeshAgent->SetDestination(playerPos);
        if (View) {
            engine::Transform& view = View->GetTransform();
            view.SetLocalRotation(viewOriginRotation);
            // Closes a share of the remaining offset equal to the frame time: 0.02 seconds removes
            // 2 percent. The clamp keeps a frame longer than a second from overshooting.
            view.SetLocalPosition(glm::mix(view.LocalPosition(), glm::vec3(0.0f), std::clamp(engine::Time::DeltaTime(), 0.0f, 1.0f)));
        }
        if (glm::distance(GetTransform().Position(), playerPos) < AttackDistance) SetState(State::Attack);
        return;
    }
    navMeshAgent->SetEnabled(false);
}

// True only for an idle enemy that has not been angered, bound or taped, so a slower pose rate
// does not show in play.
bool Enemy::Resting() const {
    if (state != State::Idle || wasAnger || bounded || !attachedTapes.empty()) return false;
    // Uses the cached player without searching for one; with none known the enemy is animated at
    // the full rate.
    const engine::Component* target = player.Get();
    if (!target) return false;
    const glm::vec3 d = target->GetTransform().Position() - GetTransform().Position();
    // Compares squares: an offset of 20 and 25 gives 1025, above 900, so that enemy rests.
    return glm::dot(d, d) > kRestingDistance * kRestingDistance;
}

// ---- break-free -------------------------------------------------------------------------------

void Enemy::BreakFree() { StartRoutine(PlayBreakFree()); }

engine::Routine Enemy::PlayBreakFree() {
    // BreakFree can be called at any time, so a second run ends here rather than sharing the flags
    // of the first.
    if (breakFreeInProcess) co_return;
    breakFreeInProcess = true;
    // Taken at the start, so MinDelayBetweenBreakFree includes the tearing clip and the wait after
    // it.
    lastBreakFreeTime = Now();
    overrideCanMove = false;
    if (animator) animator->SetTrigger("BreakFree");
    // The strips stay on until this flag is set, which keeps the tear in step with the animation.
    // It is lowered again below, or the next run would not wait.
    co_await engine::WaitUntil([this] { return _brakeFree; });
    BreakTapes();
    _brakeFree = false;
    co_await engine::WaitSeconds(kAfterBreakFreeWait);
    // The locks open only after the pause, together with the flags that let Update chase again.
    // boundCount is left alone: with MaxBounds 3, two binds before a break-free and one after it
    // still kill.
    if (enemyBodyLocker) enemyBodyLocker->UnlockAll();
    attachedToFixedBody = false;
    breakFreeInProcess = false;
    overrideCanMove = true;
    bounded = false;
    OnBrakeFree.Raise(this);
}

void Enemy::BreakTapes() {
    if (attachedTapes.empty()) return;
    const glm::vec3 here = GetTransform().Position();
    if (ConfigBreakFree.BreakFreeFX)
        engine::Instantiate(ConfigBreakFree.BreakFreeFX, nullptr, here + glm::vec3(0.0f, kBreakFreeFxHeight, 0.0f));
    // Used when there is no player or it stands on the same spot, where normalizing a zero vector
    // would give no valid direction.
    glm::vec3 d(0.0f, 0.0f, 1.0f);
    if (engine::Component* target = Player()) {
        const glm::vec3 to = target->GetTransform().Position() - here;
        if (glm::length(to) > 1e-6f) d = glm::normalize(to);
    }
    // The dissolve runs on the enemy: the strip's own routines end with the strip.
    for (const engine::Ref<Tape>& tape : attachedTapes)
        if (!Tape::Destroyed(tape)) StartRoutine(tape->PlayDestroy(d));
    // An empty list stops Update from starting another break-free until a new strip sticks.
    attachedTapes.clear();
}
