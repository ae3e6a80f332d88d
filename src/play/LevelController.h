// The level's referee: turns the player's finger into tape strips (a touch creates a strip at the
// touch point, the drag sizes and turns it, the release throws it or cancels a strip that is too
// short) and the stages' results into the level's result (stop the player at each stage, send him
// on, report progress, victory a second after the last stage, defeat at once). One per level scene.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Template;
}
namespace Controllers {
class GameController;
}
class Player;
class Stage;
class Tape;

// The rescue-stage offer screen as the level sees it: while it is processing the player's answer,
// tape input is closed. The offer screen implements it.
class IRVStageView {
public:
    virtual ~IRVStageView() = default;
    virtual bool Processing() const = 0;
};

class LevelController : public engine::Component {
public:
    // ---- authored ----
    // Every strip of this level is made from it (the gun picker replaces it with the held gun's).
    std::shared_ptr<engine::Template> TapePrefab;

    // Fixed values of the level, not authored.
    const float FinishDelay = 1.0f;        // seconds from the last stage's completion to the victory
    // The player's death gets a beat before the lose screen: he falls in slow motion with a thud.
    const float DeathBeatSeconds = 1.2f;   // real seconds of the beat
    const float DeathSlowMotion = 0.35f;   // the time scale meanwhile
    const float visualTapeDepth = 10.0f;   // camera distance at which a strip is drawn while sized
    const float throwTapeDepth = 3.0f;     // camera distance it leaves from at the throw

    // Index, in the level's order, of the stage the player has reached.
    engine::Event<int32_t> OnStageBegan;
    // Index of the completed stage in completion order.
    engine::Event<int32_t> OnStageCompleted;
    engine::Event<Tape*> OnTapeCreated;
    engine::Event<Tape*> OnTapeThrown;
    engine::Event<Tape*> OnTapeCanceled;  // the strip is about to be destroyed

    bool hasExtraTapeReward() const { return hasExtraTapeReward_; }
    void SetHasExtraTapeReward(bool v) { hasExtraTapeReward_ = v; }

    // Developer keys (Space shoots a volley, F3 shows the tape view): on in debug builds and with
    // --debug.
    static bool DebugKeys;

    void CreateNewTape();
    void Throw();
    void ProcessTape();
    void OnStageBegin(Stage* stage);
    void OnStageComplete(Stage* stage);
    void DestroyTapesOnCurrentStage();
    void OnPlayerDead();
    void OnFinish();
    engine::Routine FinishCo();
    engine::Routine DeathCo();
    glm::vec3 GetWorldInputPos(const glm::vec3& inputPos, float depth) const;
    void Debug_SpaceShot();

    // ---- read by tests and the debug view ----
    Tape* CurrentTape() const;
    const std::vector<engine::Ref<Tape>>& TapesOnCurrentStage() const { return tapesOnCurrentStage; }
    int32_t CompletedStages() const { return completedStages; }
    int32_t TotalTapes() const { return totalTapes; }
    size_t StageCount() const { return stages.size(); }
    bool IsGameOver() const { return isGameOver; }
    bool GameOverWithDelay() const { return gameOverWithDelay; }
    float TapeDistance() const { return tapeDistance; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    // Faces the strip along the camera's horizontal view toward it, rolled by `rollDegrees`.
    void TurnTape(Tape* tape, float rollDegrees) const;
    void SizeTape(Tape* tape, float sizeX);

    engine::Ref<Controllers::GameController> gameController;
    engine::Ref<Tape> currentTape;
    glm::vec3 onDownInputPos{0.0f};
    float tapeDistance = 0.0f;
    engine::Ref<Player> player;
    std::vector<engine::Ref<Stage>> stages;
    int32_t completedStages = 0;
    std::vector<engine::Ref<Tape>> tapesOnCurrentStage;
    bool isGameOver = false;
    bool slowMotion = false;  // the death beat set the time scale
    bool gameOverWithDelay = false;
    engine::Ref<engine::Component> rvStageView;  // implements IRVStageView
    bool hasExtraTapeReward_ = false;
    int32_t totalTapes = 0;
    std::vector<engine::ScopedConnection> connections;
};
