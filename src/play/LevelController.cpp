/*
 * Runs the level from two sides. Update() polls the pointer and carries one strip, currentTape,
 * from press through drag to release, while events subscribed in Awake() report stage starts,
 * stage completions and the player's death. Endings run as routines: FinishCo() after the last
 * stage, DeathCo() after a death, and both hand the result to the game controller. Player, game
 * controller and camera may be absent, so they are checked where they are used.
 */
#include "play/LevelController.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

#include <cmath>

#include "core/controllers/GameController.h"
#include "core/kernel/DVR.h"
#include "core/models/GameModel.h"
#include "enemies/EnemyPartsLookup.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "play/InputManager.h"
#include "play/Player.h"
#include "play/TapeDebugView.h"
#include "stages/Stage.h"
#include "tape/Tape.h"

static engine::TypeBuilder<LevelController> reg_ = engine::TypeBuilder<LevelController>("LevelController")
                                                       .Base<engine::Component>()
                                                       .Field("TapePrefab", &LevelController::TapePrefab);

#ifdef NDEBUG
bool LevelController::DebugKeys = false;
#else
bool LevelController::DebugKeys = true;
#endif

namespace {
constexpr int kSpaceShotCount = 50;
const glm::vec3 kSpaceShotFrom{20.0f, 600.0f, 0.0f};
const glm::vec3 kSpaceShotTo{800.0f, 950.0f, 0.0f};
// The roll of a drag from kSpaceShotFrom to kSpaceShotTo: atan2(350, 780) is about 24.17 degrees.
// It has to change with those points.
constexpr float kSpaceShotRoll = 24.16663f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

void LevelController::Awake() {
    // IRVStageView is no Component, so it is found by casting the components one by one; the first
    // match is kept as a Component and cast back in Update().
    for (engine::Component* c : engine::App::Current()->AllComponents())
        if (dynamic_cast<IRVStageView*>(c)) {
            rvStageView = c;
            break;
        }
    EnemyPartsLookup::ClearCache();
    player = engine::FindObjectOfType<Player>();
    for (Stage* s : engine::FindObjectsOfType<Stage>()) stages.emplace_back(s);

    // The handlers capture a Ref and test it, so an event that arrives after this controller is
    // gone does nothing.
    engine::Ref<LevelController> self(this);
    if (Player* p = player.Get()) {
        connections.emplace_back(p->OnDeadEvent.Subscribe([self] {
            if (self) self->OnPlayerDead();
        }));
    } else {
        engine::Log::Error("{0}: LevelController found no Player in the level", GetName());
    }
    for (const engine::Ref<Stage>& s : stages) {
        connections.emplace_back(s->OnBeginEvent.Subscribe([self](Stage* stage) {
            if (self) self->OnStageBegin(stage);
        }));
        connections.emplace_back(s->OnCompleteEvent.Subscribe([self](Stage* stage) {
            if (self) self->OnStageComplete(stage);
        }));
    }
    if (!Kernel::DVR::RR_SHADOWS) {
        if (auto* light = engine::FindObjectOfType<engine::Light>()) light->SetShadows(engine::LightShadows::None);
    }
    if (!TapePrefab) engine::Log::Error("{0}: LevelController.TapePrefab is not set; no strip can be made", GetName());
    if (DebugKeys && !GetComponent<TapeDebugView>()) GetSceneObject()->AddComponent<TapeDebugView>();
}

void LevelController::Start() { gameController = engine::FindObjectOfType<Controllers::GameController>(); }

void LevelController::Update() {
    // Not while a strip is held: the volley would leave it hanging from the player.
    if (DebugKeys && !currentTape && InputManager::Provider && InputManager::Provider->GetKeyDown(engine::Key::Space))
        Debug_SpaceShot();
    auto* view = dynamic_cast<IRVStageView*>(rvStageView.Get());
    if (!view || !view->Processing()) ProcessTape();
}

Tape* LevelController::CurrentTape() const { return currentTape.Get(); }

glm::vec3 LevelController::GetWorldInputPos(const glm::vec3& inputPos, float depth) const {
    const engine::Camera* cam = engine::Camera::Main();
    if (!cam) return glm::vec3(0.0f);
    return cam->ScreenToWorldPoint(glm::vec3(inputPos.x, inputPos.y, depth));
}

// The heading comes from the camera-to-strip vector flattened onto the ground: camera (0, 2, 0)
// and strip (3, 1, 4) give (0.6, 0, 0.8). A strip straight above or below the camera leaves no
// direction to normalise, so it keeps its heading and only the roll changes.
void LevelController::TurnTape(Tape* tape, float rollDegrees) const {
    const engine::Camera* cam = engine::Camera::Main();
    engine::Transform& t = tape->GetTransform();
    glm::vec3 f = t.Position() - (cam ? cam->GetTransform().Position() : glm::vec3(0.0f));
    f.y = 0.0f;
    if (glm::dot(f, f) > 0.0f) t.SetRotation(engine::Math::LookRotation(glm::normalize(f), glm::vec3(0, 1, 0)));
    glm::vec3 euler = t.EulerAngles();
    euler.z = rollDegrees;
    t.SetEulerAngles(euler);
}

// The player gets the change since the last sizing, negative while the strip grows: from 2 to 5 he
// gets -3. ProcessTape() calls this on each held frame, so the steps add up to the drag.
void LevelController::SizeTape(Tape* tape, float sizeX) {
    const float previous = tapeDistance;
    tapeDistance = sizeX;
    tape->SetSize(sizeX);
    if (Player* p = player.Get()) p->OnUseTape(previous - sizeX);
}

// Press, hold and release are handled in that order, so a press and release within one frame still
// make a strip and then throw or cancel it.
void LevelController::ProcessTape() {
    IInputProvider* input = InputManager::Provider.get();
    if (gameOverWithDelay && currentTape) {
        if (currentTape->ReadyToThrow()) {
            Throw();
        } else {
            engine::Destroy(currentTape->GetSceneObject());
        }
        currentTape.Reset();
    }
    Player* p = player.Get();
    if ((p && p->IsDead()) || gameOverWithDelay || !input || !engine::Camera::Main()) return;

    const glm::vec3 m = input->mousePosition();
    const glm::vec3 w = GetWorldInputPos(m, visualTapeDepth);

    const Models::GameState gameState =
        gameController && gameController->gameModel ? gameController->GameModel().State : Models::GameState::Unknown;
    bool inGame = gameState == Models::GameState::Game;
    // The first touch of the start screen (off its buttons) begins the level and already pulls
    // out a strip, as the drag hint promises.
    if (input->GetMouseButtonDown(0) && gameState == Models::GameState::StartMenu && !engine::Input::PointerOverUI() && gameController &&
        gameController->StartScreenTakesPress()) {
        gameController->BeginGame();
        inGame = gameController->GameModel().State == Models::GameState::Game;
    }
    // A press that lands on a button or panel belongs to the interface, not to the tape.
    // Nor is a press while the level stands still (paused).
    if (input->GetMouseButtonDown(0) && inGame && engine::Time::TimeScale() > 0.0f && !engine::Input::PointerOverUI() &&
        (!currentTape || currentTape->IsThrown())) {
        CreateNewTape();
        onDownInputPos = m;
        if (Tape* tape = currentTape.Get()) tape->GetTransform().SetPosition(w);
    }

    if (Tape* tape = currentTape.Get(); tape && input->GetMouseButton(0)) {
        // The press point is kept in pixels and converted anew each frame, so both ends are
        // measured from the camera's present place even if it has moved. The roll comes from the
        // pixels: a drag from (100, 100) to (200, 200) gives 45 degrees.
        const glm::vec3 d = GetWorldInputPos(onDownInputPos, visualTapeDepth);
        SizeTape(tape, glm::distance(w, d));
        TurnTape(tape, std::atan2(m.y - onDownInputPos.y, m.x - onDownInputPos.x) * kRadToDeg);
    }

    if (Tape* tape = currentTape.Get(); tape && input->GetMouseButtonUp(0)) {
        if (tape->ReadyToThrow()) {
            Throw();
            // Told here and not in Throw(), so a strip thrown because the level ended gives no
            // knock-back.
            if (Player* pl = player.Get()) pl->OnTapeThrow();
        } else {
            // Raised before the strip is destroyed, so listeners still receive a live one.
            OnTapeCanceled.Raise(tape);
            engine::Destroy(tape->GetSceneObject());
            currentTape.Reset();
        }
    }
}

// Leaves currentTape as it was when no strip can be made. On success the strip is numbered and
// listed but not yet placed when OnTapeCreated is raised; the caller positions it afterwards.
void LevelController::CreateNewTape() {
    if (!TapePrefab) return;
    totalTapes += 1;
    engine::Transform* parent = player ? &player->GetTransform() : nullptr;
    engine::SceneObject* obj = engine::Instantiate(TapePrefab, parent);
    Tape* tape = obj ? obj->GetComponent<Tape>() : nullptr;
    if (!tape) {
        engine::Log::Error("{0}: LevelController.TapePrefab {1} has no Tape on its root; no strip made", GetName(),
                           TapePrefab->AssetPath());
        if (obj) engine::Destroy(obj);
        return;
    }
    currentTape = tape;
    tape->total = totalTapes;
    tapesOnCurrentStage.emplace_back(tape);
    OnTapeCreated.Raise(tape);
}

// The strip is moved by dir * (3 - 10), 7 units against the throw direction, to go from its
// drawing depth to the throw depth, and is then released. currentTape is cleared last, so
// OnTapeThrown listeners can still read it.
void LevelController::Throw() {
    Tape* tape = currentTape.Get();
    const engine::Camera* cam = engine::Camera::Main();
    if (!tape || !cam) return;
    const glm::vec3 dir = tape->GetDirection(*cam);
    tape->MovePosition(dir * (throwTapeDepth - visualTapeDepth));
    tape->Throw(dir);
    OnTapeThrown.Raise(tape);
    currentTape.Reset();
}

void LevelController::OnStageBegin(Stage* stage) {
    if (Player* p = player.Get()) p->BeginStage(stage);
    DestroyTapesOnCurrentStage();
    int32_t index = completedStages;
    for (size_t i = 0; i < stages.size(); ++i)
        if (stages[i].Get() == stage) index = static_cast<int32_t>(i);
    OnStageBegan.Raise(index);
}

// Strips still alive are only flagged and stay listed; entries already gone are erased. Walking
// backwards keeps an erase from shifting entries not yet visited.
void LevelController::DestroyTapesOnCurrentStage() {
    for (size_t i = tapesOnCurrentStage.size(); i-- > 0;) {
        if (Tape* tape = tapesOnCurrentStage[i].Get()) tape->SetDestroyOnUnvisible(true);
        else tapesOnCurrentStage.erase(tapesOnCurrentStage.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Progress counts the stage just completed: the second of four gives 0.5.
void LevelController::OnStageComplete(Stage*) {
    completedStages += 1;
    if (gameController && gameController->gameModel)
        gameController->GameModel().SetProgress(static_cast<float>(completedStages) / static_cast<float>(stages.size()));
    // The level ends on the stages' own state, not on the count; a stage that no longer exists
    // does not hold it up.
    bool all = true;
    for (const engine::Ref<Stage>& s : stages)
        if (s && !s->IsComplete()) all = false;
    if (all) {
        OnFinish();
        if (Player* p = player.Get()) p->Complete();
    } else if (Player* p = player.Get()) {
        p->BeginMove();
    }
    OnStageCompleted.Raise(completedStages - 1);
}

// The flag lets the ending start only once.
void LevelController::OnFinish() {
    if (isGameOver) return;
    isGameOver = true;
    StartRoutine(FinishCo());
}

// The tape stays usable during the wait, because ProcessTape() closes on gameOverWithDelay, which
// is set only after the result is delivered.
engine::Routine LevelController::FinishCo() {
    co_await engine::WaitSeconds(FinishDelay);
    if (gameController) gameController->FinishLevel(true, 1);
    gameOverWithDelay = true;
}

void LevelController::OnPlayerDead() {
    // Input closes at once (he is dead); the lose screen waits for the fall.
    StartRoutine(DeathCo());
}

// The beat is 1.2 real seconds, about 0.42 seconds of game time at scale 0.35.
engine::Routine LevelController::DeathCo() {
    engine::Time::SetTimeScale(DeathSlowMotion);
    slowMotion = true;
    if (Player* p = player.Get()) {
        if (auto* source = p->footstepsAudioSource.Get())
            if (auto thud = engine::Assets::Load<engine::AudioClip>("builtin:sound/thump")) source->PlayOneShot(thud, 1.0f);
    }
    // Counted in real time, but not while the game is paused.
    for (float t = 0.0f; t < DeathBeatSeconds;) {
        co_await engine::NextFrame();
        if (engine::Time::TimeScale() > 0.0f) t += engine::Time::UnscaledDeltaTime();
    }
    // The speed is restored only if it is still the one set above, so a scale set by other code
    // meanwhile is left alone.
    if (slowMotion && engine::Time::TimeScale() == DeathSlowMotion) engine::Time::SetTimeScale(1.0f);
    slowMotion = false;
    if (gameController) gameController->FinishLevel(false, 1);
}

void LevelController::OnDestroy() {
    // A level left in the middle of the beat must not leave the game in slow motion.
    if (slowMotion && engine::Time::TimeScale() == DeathSlowMotion) engine::Time::SetTimeScale(1.0f);
    slowMotion = false;
}

// Each pass makes a strip, replacing currentTape, and throws it directly instead of through
// Throw(), so OnTapeThrown is not raised and the depth shift is skipped.
void LevelController::Debug_SpaceShot() {
    const engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    const glm::vec3 from = GetWorldInputPos(kSpaceShotFrom, visualTapeDepth);
    const glm::vec3 to = GetWorldInputPos(kSpaceShotTo, visualTapeDepth);
    for (int i = 0; i < kSpaceShotCount; ++i) {
        CreateNewTape();
        Tape* tape = currentTape.Get();
        if (!tape) return;
        tape->GetTransform().SetPosition(from);
        SizeTape(tape, glm::distance(from, to));
        TurnTape(tape, kSpaceShotRoll);
        tape->Throw(tape->GetTransform().Forward());
        if (Player* p = player.Get()) p->OnTapeThrow();
    }
    currentTape.Reset();
}
