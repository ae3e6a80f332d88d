/*
 * Feeds the small widgets of the level frame from the game model and from touches. Labels that
 * were given no model take the one of the scene's game controller, then follow it in two ways: the
 * level label redraws on the state event, the score label compares numbers each frame. The start
 * panel turns a press into the start of the game when the controller accepts it.
 */
#include "screens/hud/HudWidgets.h"

#include "core/kernel/HyperCore.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "play/InputManager.h"
#include "screens/kit/TextFormat.h"

namespace {
// Gives null when the scene has no controller, so callers test the model before each use.
std::shared_ptr<Models::GameModel> FindGameModel() {
    auto* gc = engine::FindObjectOfType<Controllers::GameController>(true);
    return gc ? gc->GameModelAsset() : nullptr;
}
}  // namespace

void TutorialView::Update() {
    if (InputManager::Provider && InputManager::Provider->GetMouseButtonUp(0)) Hide();
}

void TutorialStep2View::OnShow() {
    if (Tutorial) Tutorial->SetActive(true);
}

void StartScreenPanel::Start() {
    if (!_gameController) _gameController = engine::FindObjectOfType<Controllers::GameController>(true);
}

void StartScreenPanel::OnPointerDown(const engine::PointerEventData&) {
    // The controller decides first, so a refused press makes no click either.
    if (!_gameController || !_gameController->StartScreenTakesPress()) return;
    // The tap that starts the level answers like a button.
    Kernel::HyperCore::Click();
    _gameController->BeginGame();
}

void LevelText::Awake() {
    if (!text) text = GetComponent<engine::Text>();
    if (!GameModel) GameModel = FindGameModel();
}

void LevelText::Start() {
    if (!GameModel) return;
    stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { UpdateText(); });
    // The subscription reports later changes only; this call writes the level that is already set.
    UpdateText();
}

void LevelText::UpdateText() {
    if (text && GameModel) text->SetText(screens::Format("{0} {1}", Prefix, screens::ShownLevel(GameModel->Level)));
}

void GameScore::Start() {
    if (!Model) Model = FindGameModel();
    text_ = GetComponent<engine::Text>();
}

void GameScore::Update() {
    if (!text_ || !Model) return;
    // Same text, same layout: only a changed score is written.
    if (Model->Score != shown_) {
        // shown_ begins at the lowest int32_t, so a first score of 0 still counts as changed and
        // gets written.
        shown_ = Model->Score;
        text_->SetText(std::to_string(shown_));
    }
}

static engine::TypeBuilder<TutorialView> g_tutorialViewType = engine::TypeBuilder<TutorialView>("TutorialView").Base<HyperView>();
static engine::TypeBuilder<TutorialStep2View> g_tutorialStep2Type =
    engine::TypeBuilder<TutorialStep2View>("TutorialStep2View").Base<HyperView>().Field("Tutorial", &TutorialStep2View::Tutorial);
static engine::TypeBuilder<StartScreenPanel> g_startPanelType = engine::TypeBuilder<StartScreenPanel>("StartScreenPanel").Base<engine::Component>();
static engine::TypeBuilder<LevelText> g_levelTextType =
    engine::TypeBuilder<LevelText>("LevelText").Base<engine::Component>().Field("Prefix", &LevelText::Prefix);
static engine::TypeBuilder<GameScore> g_gameScoreType = engine::TypeBuilder<GameScore>("GameScore").Base<engine::Component>();
