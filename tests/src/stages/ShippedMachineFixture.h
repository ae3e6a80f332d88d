// A shipped level played up to its rescue machine the way a player plays it: strips dragged across
// the screen over what he sees, thrown by the level's own controller.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/Rewarded.h"
#include "enemies/DamagePopup.h"
#include "enemies/Enemy.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "play/IInputProvider.h"
#include "play/InputManager.h"
#include "screens/rescue/RVStageView.h"
#include "src/play/LevelFixture.h"
#include "src/screens/ShippedGameFixture.h"
#include "stages/Stage.h"

// The finger is the level tests' scripted pointer.
using ScriptedFinger = playtest::ScriptedInput;

class ShippedMachineTest : public ShippedGameTest {
protected:
    void TearDown() override {
        InputManager::Init();
        Kernel::Advertising::Rewarded::LaunchDebug.reset();
        ShippedGameTest::TearDown();
    }
    template <class Pred> bool RunUntil(Pred done, float seconds) {
        for (float t = 0; t < seconds && !done(); t += 1.0f / 60.0f) app->Frame();
        return done();
    }
    // The level at counter `level` up to its stop of type T, the help accepted and the (simulated)
    // video watched; the enemies of every other stop die on the way.
    template <class T> T* ReachAndHelp(int level) {
        Kernel::Advertising::Rewarded::LaunchDebug = true;
        // With WRAP_SCREENSHOT_DIR set the level plays in a window and Shot() writes pictures.
        BootFromSave("{\"Level\":" + std::to_string(level) + "}", ShotDir() != nullptr);
        if (HasFatalFailure()) return nullptr;
        // The boot puts in the live pointer; the test's finger takes its place.
        InputManager::Provider = finger;
        if (!RunUntil([this] { return gc->GameModel().State == Models::GameState::StartMenu; }, 8.0f)) return nullptr;
        T* stage = Find<T>();
        if (!stage) return nullptr;
        gc->GameModel().BeginGame();
        for (Stage* s : app->FindObjectsOfType<Stage>())
            if (s != stage)
                for (Enemy* e : s->Enemies())
                    if (e) e->Kill({0, 0, 1});
        if (!RunUntil([&] { return stage->IsBegin(); }, 60.0f)) return nullptr;
        Seconds(1.0f);
        auto* view = Find<Views::RVStageView>();
        if (!view) return nullptr;
        view->HelpButton->onClick.Raise();
        Seconds(1.2f);
        return stage->AgreedToHelp() ? stage : nullptr;
    }
    // A drag across the screen from one world point to another, in six moves, then the release.
    void Drag(glm::vec3 fromWorld, glm::vec3 toWorld) {
        const engine::Camera* cam = engine::Camera::Main();
        const glm::vec3 from = cam->WorldToScreenPoint(fromWorld), to = cam->WorldToScreenPoint(toWorld);
        *finger = ScriptedFinger{};
        finger->pos = from;
        finger->held = finger->down = true;
        app->Frame();
        finger->down = false;
        for (int i = 1; i <= 6; ++i) {
            finger->pos = from + (to - from) * (float(i) / 6.0f);
            app->Frame();
        }
        finger->held = false;
        finger->up = true;
        app->Frame();
        finger->up = false;
        Seconds(1.0f);
    }
    static const char* ShotDir() {
        const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
        return dir && *dir ? dir : nullptr;
    }
    void Shot(const std::string& name) {
        if (!ShotDir() || !renderer) return;
        renderer->RequestScreenshot((std::filesystem::path(ShotDir()) / (name + ".png")).string());
        app->Frame();
    }
    std::vector<std::string> SnapTexts() {
        std::vector<std::string> out;
        for (DamagePopup* p : app->FindObjectsOfType<DamagePopup>())
            if (p->GetSceneObject()->GetName().rfind("SnapCount", 0) == 0) out.push_back(p->TextMesh->Text);
        return out;
    }
    static bool AllActive(const std::vector<engine::Ref<engine::SceneObject>>& objects) {
        for (const auto& o : objects)
            if (!o || !o->ActiveSelf()) return false;
        return !objects.empty();
    }
    static bool NoneActive(const std::vector<engine::Ref<engine::SceneObject>>& objects) {
        for (const auto& o : objects)
            if (o && o->ActiveSelf()) return false;
        return true;
    }
    std::shared_ptr<ScriptedFinger> finger = std::make_shared<ScriptedFinger>();
};
