/*
 * Drops bursts of physical coins and brings their value into the level's money. Spawn starts
 * Burst, which launches a separate Coin routine per coin; a coin is thrown, tumbles, and is then
 * either paid on the spot and shrunk, or stripped of its physics and handed to WorldToUi, whose
 * arrival callback pays it. The objects it works with are looked up once by Find, from Start or
 * from Spawn, whichever comes first. A missing counter, controller or console is tolerated;
 * without a prefab no burst starts.
 */
#include "screens/coins/CoinsSpawner.h"

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<CoinsSpawner> reg_ = engine::TypeBuilder<CoinsSpawner>("CoinsSpawner")
                                                    .Base<engine::Component>()
                                                    .Field("SpawnTarget", &CoinsSpawner::SpawnTarget)
                                                    .Field("CoinsClips", &CoinsSpawner::CoinsClips)
                                                    .Field("CoinPrefab", &CoinsSpawner::CoinPrefab)
                                                    .Field("SpawnRndRadius", &CoinsSpawner::SpawnRndRadius)
                                                    .Field("MinCoinValue", &CoinsSpawner::MinCoinValue)
                                                    .Field("MaxCoinValue", &CoinsSpawner::MaxCoinValue)
                                                    .Field("MinCoins", &CoinsSpawner::MinCoins)
                                                    .Field("MaxCoins", &CoinsSpawner::MaxCoins)
                                                    .Field("SingleItem", &CoinsSpawner::SingleItem)
                                                    .Field("DelayBetweenSpawnMin", &CoinsSpawner::DelayBetweenSpawnMin)
                                                    .Field("DelayBetweenSpawnMax", &CoinsSpawner::DelayBetweenSpawnMax)
                                                    .Field("DelayMoveToUIMin", &CoinsSpawner::DelayMoveToUIMin)
                                                    .Field("DelayMoveToUIMax", &CoinsSpawner::DelayMoveToUIMax);

namespace {
constexpr const char* kCommandsType = "GameCommands";

// Finds the console by its registered type name and returns the first match, or null when there is
// no app or no such component.
engine::Component* FindCommands() {
    engine::App* app = engine::App::Current();
    if (!app) return nullptr;
    for (engine::Component* c : app->AllComponents())
        if (const engine::TypeInfo* ti = c->GetTypeInfo(); ti && ti->name == kCommandsType) return c;
    return nullptr;
}
}  // namespace

void CoinsSpawner::Find() {
    // Set before the search, so Find runs once even if something is missing: the errors are logged
    // a single time and absent objects are not searched for again.
    found_ = true;
    joints_.reserve(256);  // a level's joints, so the list does not grow as strips bind more
    engine::TweenSubsystem::Ensure();
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
    if (!audioSource) {
        auto* source = GetSceneObject()->AddComponent<engine::AudioSource>();
        // A source added here must stay quiet until PlaySound uses it.
        source->PlayOnAwake = false;
        audioSource = source;
    }
    // References that are already set are kept; the search just fills the gaps.
    if (!gameController) gameController = engine::FindObjectOfType<Controllers::GameController>();
    if (!targetUICounter) targetUICounter = engine::FindObjectOfType<WorldToUi>();
    if (!commands) commands = FindCommands();
    if (!gameController) engine::Log::Error("{0}: CoinsSpawner found no GameController; its coins will not be counted", GetName());
    if (!CoinPrefab) engine::Log::Error("{0}: CoinsSpawner: CoinPrefab is not set; no coins are dropped here", GetName());
}

void CoinsSpawner::Start() {
    if (!found_) Find();
}

// The console's state is read through its registered field, so the coins need not know the console.
bool CoinsSpawner::InterfaceHidden() const {
    engine::Component* c = commands.Get();
    if (!c || !c->GetTypeInfo()) return false;
    int depth = 0;
    const engine::FieldInfo* f = c->GetTypeInfo()->FindField("uiEnabled", &depth);
    if (!f) return false;
    // The field may be declared in a base type; depth tells Up how far to move the pointer before
    // the getter reads it.
    nlohmann::json v = f->get(c->GetTypeInfo()->Up(c, depth), false);
    // A missing console, a missing field and a value that is not boolean all count as a visible
    // interface, so the coins fly as usual.
    return v.is_boolean() && !v.get<bool>();
}

void CoinsSpawner::Spawn() {
    if (SingleItem) {
        if (_singleItemSpawned) return;
        // Marked before the burst starts, so a second call is refused even while the first burst
        // is still dropping coins.
        _singleItemSpawned = true;
    }
    // Spawn can be called before this component's Start, and the prefab test and the sound below
    // depend on what Find sets up.
    if (!found_) Find();
    if (!CoinPrefab) return;  // reported when it was found missing
    StartRoutine(Burst());
}

void CoinsSpawner::PlaySound() {
    engine::AudioSource* source = audioSource.Get();
    if (!source || CoinsClips.empty()) return;
    // Set again at each play, so these values win over whatever an existing source was authored
    // with.
    source->SpatialBlend = 1.0f;
    source->RolloffMode = engine::AudioRolloffMode::Linear;
    // The upper bound is exclusive, which makes each index valid; the empty list was turned away
    // above.
    const auto& clip = CoinsClips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(CoinsClips.size())))];
    if (clip) source->PlayOneShot(clip);
}

void CoinsSpawner::Credit(int32_t value) const {
    // The asset is tested before GameModel() is used; without a controller or model the value is
    // dropped silently.
    if (gameController && gameController->GameModelAsset()) gameController->GameModel().AddLevelMoney(value);
}

engine::Routine CoinsSpawner::Burst() {
    PlaySound();
    // With the defaults this gives 1 to 7 coins worth 1 to 7 each, so a burst brings between 1 and
    // 49.
    const int n = engine::Random::Range(MinCoins, MaxCoins);
    for (int i = 0; i < n; ++i) {
        // Looked up anew for each coin: a moving target spreads the burst along its path, and one
        // destroyed midway is replaced by this object.
        engine::SceneObject* centre = SpawnTarget ? SpawnTarget.Get() : GetSceneObject();
        glm::vec3 position = centre->GetTransform().Position() + engine::Random::InsideUnitSphere() * SpawnRndRadius;
        glm::quat rotation = engine::Math::Euler(engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f),
                                                 engine::Random::Range(0.0f, 360.0f));
        int32_t value = engine::Random::Range(MinCoinValue, MaxCoinValue);
        // Runs beside this routine, so the next coin drops after the short spawn delay and not
        // after this one's tumbling and flight.
        StartRoutine(Coin(position, rotation, value));
        co_await engine::WaitSeconds(engine::Random::Range(DelayBetweenSpawnMin, DelayBetweenSpawnMax));
    }
}

engine::Routine CoinsSpawner::Coin(glm::vec3 position, glm::quat rotation, int32_t value) {
    engine::SceneObject* made = engine::Instantiate(CoinPrefab, nullptr, position, rotation);
    if (!made) co_return;  // the template's error is logged
    engine::Ref<engine::SceneObject> coin(made);
    if (auto* body = made->GetComponent<engine::Rigidbody>()) {
        glm::vec3 d = engine::Random::OnUnitSphere();
        // The upward part is 2 whatever direction was drawn, so no coin is thrown at the ground;
        // sideways it is at most 2. As a velocity change it does not depend on the body's mass.
        body->AddForce(glm::vec3(2.0f * d.x, 2.0f, 2.0f * d.z), engine::ForceMode::VelocityChange);
    }
    co_await engine::WaitSeconds(engine::Random::Range(DelayMoveToUIMin, DelayMoveToUIMax));
    if (!coin || coin->IsPendingDestroy()) co_return;  // gone with its scene: never paid

    engine::TweenManager& tweens = engine::TweenManager::Instance();
    auto alive = [coin] { return static_cast<bool>(coin); };
    // With no counter to fly to (a level run without the HUD) the coin still pays, as when the
    // interface is hidden.
    if (InterfaceHidden() || !targetUICounter) {
        // Paid before the shrinking starts, so the money does not depend on the tween reaching its
        // end.
        Credit(value);
        engine::Tween shrink = tweens.To<glm::vec3>([coin] { return coin ? coin->GetTransform().LocalScale() : glm::vec3(0.0f); },
                                                    [coin](glm::vec3 s) {
                                                        if (coin) coin->GetTransform().SetLocalScale(s);
                                                    },
                                                    glm::vec3(0.0f), 0.2f)
                                   .SetLink(alive);
        co_await engine::WaitForTween(shrink);
        if (coin) engine::Destroy(coin.Get());
        co_return;
    }

    // From here the flight sets the coin's position itself; collider and body go so that physics
    // neither pushes it about nor lets it knock into things on the way.
    if (auto* collider = coin->GetComponentInChildren<engine::Collider>(true)) engine::Destroy(collider);
    if (auto* body = coin->GetComponent<engine::Rigidbody>()) {
        // A strip may have taped the coin while it lay about: its joints would hang on a body
        // that is no longer there.
        engine::App::Current()->CollectObjectsOfType(joints_, true);
        // joints_ is shared by all Coin routines of this spawner. That works because nothing is
        // awaited between filling the list and walking it, so no other coin can refill it halfway.
        // Both ends are checked, as the coin may own the joint or be the body it connects to.
        for (engine::Joint* joint : joints_)
            if (joint->GetSceneObject() == coin.Get() || joint->ConnectedBody() == body) engine::Destroy(joint);
        engine::Destroy(body);
    }
    if (engine::Camera* cam = engine::Camera::Main()) {
        glm::vec3 toCamera = cam->GetTransform().Position() - coin->GetTransform().Position();
        // A coin right at the camera has no direction to face, and normalizing a zero vector gives
        // NaN. The limit is on the squared length, so it stands for a distance of 0.0001.
        if (glm::dot(toCamera, toCamera) > 1e-8f) {
            glm::quat look = engine::Math::LookRotation(glm::normalize(toCamera));
            // The turn runs alongside the flight and takes 1 s; its link ends it when the coin is
            // destroyed on arrival.
            tweens.RotateTo([coin] { return coin ? coin->GetTransform().Rotation() : glm::quat(1, 0, 0, 0); },
                            [coin](glm::quat q) {
                                if (coin) coin->GetTransform().SetRotation(q);
                            },
                            look, 1.0f)
                .SetEase(engine::EaseType::OutBack)
                .SetLink(alive);
        }
    }
    engine::Ref<Controllers::GameController> controller = gameController;
    // The value is paid on arrival, not at take-off. The callback carries the controller and the
    // value instead of this, so a coin still pays if its spawner is destroyed while it flies.
    targetUICounter->MoveObject(coin.Get(), [controller, value](engine::SceneObject*) {
        if (controller && controller->GameModelAsset()) controller->GameModel().AddLevelMoney(value);
    });
}
