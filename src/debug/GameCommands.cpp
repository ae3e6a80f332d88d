/*
 * Carries out the developer console's game commands: finishing, resetting and choosing levels,
 * changing how enemies and the scene look, hiding ads and unlocking items. The registration at the
 * end exposes them as buttons, a slider and a selector, which the console calls by reflection.
 * Commands that need the game controller get it through Controller, which finds it once and keeps
 * the reference. The enemy size is also stored, because ConsoleEnemy reads it for enemies that
 * start later.
 */
#include "debug/GameCommands.h"

#include "ads/OzmoBrix.h"
#include "ads/Rewarded.h"
#include "core/controllers/GameController.h"
#include "core/kernel/SaveMeEx.h"
#include "debug/ConsoleCommand.h"
#include "debug/ConsoleEnemy.h"
#include "economy/controllers/ShopController.h"
#include "enemies/Enemy.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "effects/Clouds.h"
#include "props/SkySetter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace {

// A green sky: the level's sky setters (which repaint the sky from their colours), else the sky
// material itself, and the fog colour with them.
void ChromakeySky(const glm::vec4& green) {
    bool set = false;
    for (SkySetter* sky : engine::FindObjectsOfType<SkySetter>(true)) {
        sky->Top = green;
        sky->Bottom = green;
        sky->Apply();
        set = true;
    }
    // The setters repaint the sky from their own colours, so the material is changed directly only
    // when there are none. Top and bottom get the same green, which leaves no gradient.
    if (set) {
        engine::RenderSettings::SetFogColor(green);
        return;
    }
    if (auto sky = engine::RenderSettings::Skybox()) {
        sky->SetColor("_Color1", green);
        sky->SetColor("_Color2", green);
    }
    engine::RenderSettings::SetFogColor(green);
}

}  // namespace

// Looks the controller up early, because GetSelectLevel is const and reads the reference without
// searching for it.
void GameCommands::Start() { Controller(); }

Controllers::GameController* GameCommands::Controller() {
    // Searches again whenever the reference is empty, so a controller that appears after Start is
    // still found. The result can be null, and callers must test it.
    if (!GameController)
        if (auto* gc = engine::FindObjectOfType<Controllers::GameController>(true)) GameController = gc;
    return GameController.Get();
}

void GameCommands::CMD_FINISH_LEVEL() {
    auto* gc = Controller();
    if (!gc || !gc->gameModel) return;
    // Outside play the model would ignore the win anyway; no interstitial for a stray key press.
    if (gc->GameModel().State != Models::GameState::Game) return;
    // Finishing is a routine that runs on the controller, not on this component.
    gc->StartRoutine(gc->ProcessFinishLevel(true, 1));
}

void GameCommands::CMD_RESET_LEVEL() {
    auto* gc = Controller();
    if (!gc || !gc->gameModel) return;
    gc->GameModel().Level = 0;
    // The zeroed level is saved before the load routine is started, so the save already holds the
    // reset when loading begins.
    Kernel::SaveMeEx::SaveMe(gc->GameModel());
    gc->StartRoutine(gc->ProcessLoadGame(false));
}

// Returns a position in Levels, while SetSelectLevel takes an entry's ix. With ix values 5, 7 and
// 9 and level 7 loaded, the result is 1. Without a loaded level, or with one that isn't in the
// list, it is 0.
int32_t GameCommands::GetSelectLevel() const {
    auto* gc = GameController.Get();
    if (!gc || !gc->LevelLoader || !gc->LevelLoader->CurrentLevel) return 0;
    const auto& levels = gc->LevelLoader->Levels;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].ix == gc->LevelLoader->CurrentLevel->ix) return int32_t(i);
    return 0;
}

void GameCommands::SetSelectLevel(int32_t ix) {
    selectedLevel = ix;
    if (auto* gc = Controller()) gc->LoadGame(ix);
}

SelectorList<int32_t> GameCommands::GetLevelValues() const {
    SelectorList<int32_t> out;
    auto* gc = GameController.Get();
    // A const method can't store what it finds, so this search result is used for the one call
    // only.
    if (!gc) gc = engine::FindObjectOfType<Controllers::GameController>(true);
    if (!gc || !gc->LevelLoader) return out;
    // The scene name is the text shown and ix the value sent back, which is what SetSelectLevel
    // expects.
    for (const auto& entry : gc->LevelLoader->Levels) out.Add(entry.scene, entry.ix);
    return out;
}

// Sets an absolute scale, not a factor, so repeated calls don't add up: 2 and then 3 leaves the
// enemies at 3.
void GameCommands::SetEnemySize(float value) {
    enemySize = value;
    for (Enemy* e : engine::FindObjectsOfType<Enemy>(true)) e->GetTransform().SetLocalScale(glm::vec3(value));
}

void GameCommands::CMD_RED_ENEMY() {
    for (Enemy* e : engine::FindObjectsOfType<Enemy>(true)) ConsoleEnemy::MakeRed(*e);
}

void GameCommands::CMD_CHROMAKEY() {
    engine::App* app = engine::App::Current();
    if (!app) return;
    ChromakeySky(CHROMA_GREEN);
    for (engine::MeshRenderer* r : app->FindObjectsOfType<engine::MeshRenderer>(true)) {
        if (r->SharedMaterials().empty()) continue;
        for (const auto& m : r->GetMaterials()) {
            if (!m) continue;
            // Fog is turned off by keyword and by number on each material, so that distant meshes
            // don't blend into the green fog colour set above.
            m->DisableKeyword("FOG_ENABLED");
            m->SetFloat("_FogEnabled", 0.0f);
        }
    }
    // Water is found by its object name, so renaming that object in a scene would leave it visible
    // here.
    if (engine::SceneObject* water = app->FindObjectByName("Water")) water->SetActive(false);
    for (Clouds* clouds : app->FindObjectsOfType<Clouds>(true)) clouds->GetSceneObject()->SetActive(false);
}

void GameCommands::CMD_HIDE_UIi() { uiEnabled = false; }

void GameCommands::CMD_DISABLE_ADS() {
    // The two steps are independent: ads are switched off on the rewarded component even when
    // there is no mediation or controller. Hiding the banner needs both, since the placement comes
    // from the controller.
    if (auto* rewarded = engine::FindObjectOfType<Kernel::Advertising::Rewarded>(true)) rewarded->SetAdsEnabled(false);
    auto* mediation = Kernel::Advertising::OzmoBrix::Existing();
    auto* gc = Controller();
    if (mediation && gc) mediation->HideBanner(gc->BannerPlacement);
}

void GameCommands::CMD_UNLOCK_ALL() {
    if (auto* shop = engine::FindObjectOfType<Controllers::ShopController>(true)) shop->UnlockEverything();
}

// GetLevelValues carries no ConsoleCommand because it isn't a button: the "Level" selector finds
// it by the name given in its command. The two strings must match, or the selector has no choices.
static engine::TypeBuilder<GameCommands> g_gameCommandsType =
    engine::TypeBuilder<GameCommands>("GameCommands")
        .Base<engine::Component>()
        .Field("GameController", &GameCommands::GameController)
        .Field("chromakey", &GameCommands::chromakey, engine::kFieldReadOnly)
        .Field("enemySize", &GameCommands::enemySize, engine::kFieldReadOnly)
        .Field("redEnemy", &GameCommands::redEnemy, engine::kFieldReadOnly)
        .Field("uiEnabled", &GameCommands::uiEnabled, engine::kFieldReadOnly)
        .Field("selectedLevel", &GameCommands::selectedLevel, engine::kFieldReadOnly)
        .Method("CMD_FINISH_LEVEL", &GameCommands::CMD_FINISH_LEVEL)
        .With(ConsoleCommand("Win Level", engine::Key::W))
        .Method("CMD_RESET_LEVEL", &GameCommands::CMD_RESET_LEVEL)
        .With(ConsoleCommand("Reset to beginning"))
        .Property<int32_t>(
            "CMD_SELECT_LEVEL", [](const GameCommands& g) { return g.GetSelectLevel(); },
            [](GameCommands& g, const int32_t& v) { g.SetSelectLevel(v); }, kConsoleProperty)
        .With(ConsoleCommand("Level", "GetLevelValues"))
        .Property<float>(
            "CMD_ENEMY_SIZE", [](const GameCommands& g) { return g.GetEnemySize(); },
            [](GameCommands& g, const float& v) { g.SetEnemySize(v); }, kConsoleProperty)
        .With(ConsoleCommand("Enemy size", 1.0f, 3.0f))
        .Method("CMD_RED_ENEMY", &GameCommands::CMD_RED_ENEMY)
        .With(ConsoleCommand("Red enemy"))
        .Method("CMD_CHROMAKEY", &GameCommands::CMD_CHROMAKEY)
        .With(ConsoleCommand("Chromakey"))
        .Method("CMD_HIDE_UIi", &GameCommands::CMD_HIDE_UIi)
        .With(ConsoleCommand("Hide UI"))
        .Method("CMD_DISABLE_ADS", &GameCommands::CMD_DISABLE_ADS)
        .With(ConsoleCommand("Hide Ads"))
        .Method("CMD_UNLOCK_ALL", &GameCommands::CMD_UNLOCK_ALL)
        .With(ConsoleCommand("Unlock all items"))
        .Method("GetLevelValues", &GameCommands::GetLevelValues);
