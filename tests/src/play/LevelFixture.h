// A level built in code for the level-play tests: a camera, a game controller with a fresh model
// and an empty catalogue, a scripted pointer, and helpers for stages, a path and the player.
#pragma once
#include <memory>
#include <vector>

#include "core/controllers/GameController.h"
#include "core/kernel/HyperCore.h"
#include "core/kernel/Singleton.h"
#include "core/levels/HyperLoader.h"
#include "core/models/GameModel.h"
#include "core/models/GlobalsModel.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSubsystem.h"
#include "play/IInputProvider.h"
#include "play/InputManager.h"
#include "play/Player.h"
#include "play/StageTrigger.h"
#include "play/WalkableSpline.h"
#include "src/core/TestDirs.h"
#include "stages/Stage.h"

namespace playtest {

// The pointer as a test scripts it, frame by frame.
struct ScriptedInput : IInputProvider {
    glm::vec3 pos{0.0f};
    bool held = false, down = false, up = false;
    glm::vec3 mousePosition() override { return pos; }
    bool GetMouseButtonUp(int b) override { return b == 0 && up; }
    bool GetMouseButton(int b) override { return b == 0 && held; }
    bool GetMouseButtonDown(int b) override { return b == 0 && down; }
    bool GetKeyDown(engine::Key) override { return false; }
    bool GetKeyUp(engine::Key) override { return false; }
    void Press(glm::vec3 p) { pos = p; held = true; down = true; up = false; }
    void Drag(glm::vec3 p) { pos = p; held = true; down = false; up = false; }
    void Release() { held = false; down = false; up = true; }
    void Idle() { held = false; down = false; up = false; }
};

// A stage that stays open until told to complete, and counts how often its trigger was crossed.
struct OpenStage : Stage {
    int beginTriggers = 0;
    void OnBeginTrigger() override {
        ++beginTriggers;
        Stage::OnBeginTrigger();
    }
    bool CheckComplete() const override { return false; }
};

// Builds `T` on an inactive object so authored fields are in place before it wakes, as a scene
// file would have them.
template <class T, class Setup>
T* Spawn(engine::App& app, const char* name, Setup setup, engine::Transform* parent = nullptr) {
    engine::SceneObject* o = app.CreateObject(name, parent);
    o->SetActive(false);
    T* c = o->AddComponent<T>();
    setup(*c);
    o->SetActive(true);
    return c;
}

class LevelFixture {
public:
    explicit LevelFixture(engine::AppConfig config = {}) : app(config) {
        engine::TweenSubsystem::Ensure();
        engine::PhysicsWorld::Get();  // also reads the content's layer names
        Kernel::Singleton<Kernel::HyperCore>::Init();
        Kernel::Singleton<Kernel::HyperLoader>::Init();
        Spawn<Kernel::HyperLoader>(app, "HyperLoader", [](Kernel::HyperLoader& l) { l.LevelsFile.clear(); });
        gc = Spawn<Controllers::GameController>(app, "GameController", [this](Controllers::GameController& c) {
            c.gameModel = model;
            c.globals = std::make_shared<Models::GlobalsModel>();
        });
        Kernel::Singleton<Kernel::HyperCore>::Instance()->_gameModel = model;
        auto* camObj = app.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camera = camObj->AddComponent<engine::Camera>();
        input = std::make_shared<ScriptedInput>();
        previousInput = InputManager::Provider;
        InputManager::Provider = input;
    }
    ~LevelFixture() {
        InputManager::Provider = previousInput;
        Kernel::Singleton<Kernel::HyperCore>::Init();
        Kernel::Singleton<Kernel::HyperLoader>::Init();
    }

    OpenStage* AddStage(const char* name, glm::vec3 pos = glm::vec3(0.0f)) {
        auto* o = app.CreateObject(name);
        o->GetTransform().SetPosition(pos);
        return o->AddComponent<OpenStage>();
    }
    // A stage trigger as a child of the stage, at `pos`.
    StageTrigger* AddTrigger(Stage* stage, glm::vec3 pos) {
        auto* o = app.CreateObject("Trigger", &stage->GetTransform());
        o->GetTransform().SetPosition(pos);
        return o->AddComponent<StageTrigger>();
    }
    WalkableSpline* AddPath(std::vector<glm::vec3> points) {
        return Spawn<WalkableSpline>(app, "Path", [&](WalkableSpline& w) {
            w.Points = std::move(points);
            w.Linear = true;
        });
    }
    template <class Setup>
    Player* AddPlayer(Setup setup) {
        return Spawn<Player>(app, "Player", setup);
    }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) app.Frame(dt);
    }

    spinetest::DataDirScope data;
    engine::App app;
    std::shared_ptr<Models::GameModel> model = std::make_shared<Models::GameModel>();
    Controllers::GameController* gc = nullptr;
    engine::Camera* camera = nullptr;
    std::shared_ptr<ScriptedInput> input;
    std::shared_ptr<IInputProvider> previousInput;
};

}  // namespace playtest
