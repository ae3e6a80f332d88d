// Builds enemies in code the way the enemy template lays them out (root with enemy, body locker,
// mediator and coin drop; a skinned body, an animator, ragdoll limbs and a parts lookup below),
// plus a stand-in player and a game controller holding the level counter.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/controllers/GameController.h"
#include "core/models/GameModel.h"
#include "core/models/GlobalsModel.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAnimationEventsCaster.h"
#include "enemies/EnemyBodyLocker.h"
#include "enemies/EnemyBoss.h"
#include "enemies/EnemyPartsLookup.h"
#include "enemies/ICoinsSpawner.h"
#include "enemies/IPlayerTarget.h"
#include "enemies/NavMeshAgentMediator.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/App.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "src/core/TestDirs.h"

namespace enemytest {

// Counts the drops the enemy asks for instead of making coins, so a test can compare the exact
// number.
struct FakeCoins : engine::Component, ICoinsSpawner {
    int spawned = 0;
    void Spawn() override { ++spawned; }
};

// A player that dies at the first hit. Hit counts each call, also after death, while the dead
// event is raised once.
struct FakePlayer : engine::Component, IPlayerTarget {
    int hits = 0;
    int beginMoves = 0;
    bool dead = false;
    engine::Event<> dead_;
    void Hit() override {
        ++hits;
        Die();
    }
    // The flag is set before the event goes out, so a handler that asks IsDead sees true, and one
    // that calls Die again returns at once.
    void Die() {
        if (dead) return;
        dead = true;
        dead_.Raise();
    }
    bool IsDead() const override { return dead; }
    engine::Event<>& DeadEvent() override { return dead_; }
    void BeginMove() override { ++beginMoves; }
};

// The parts of one built enemy.
template <class E> struct Built {
    // These are plain pointers that own nothing; they hold good as long as the built objects
    // exist.
    E* enemy = nullptr;
    engine::SceneObject* root = nullptr;
    engine::Rigidbody* spine = nullptr;
    engine::Rigidbody* head = nullptr;
    engine::Rigidbody* arm = nullptr;
    engine::Rigidbody* leg = nullptr;
    engine::MeshRenderer* body = nullptr;
    engine::Animator* animator = nullptr;
    EnemyAnimationEventsCaster* caster = nullptr;
    engine::SceneObject* icon = nullptr;
    FakeCoins* coins = nullptr;
    EnemyBodyLocker* locker = nullptr;
    NavMeshAgentMediator* mediator = nullptr;
    // The bare pointer keeps nothing alive and relies on the renderer still holding the material,
    // so tests fetch it anew for each check.
    engine::Material* Mat() const { return body->GetMaterial().get(); }
};

// Parsed at the first call and then shared by the enemies that Make builds. It has parameters but
// no layers, so flags can be set and read back while no clip plays; tests raise the clip events by
// hand.
inline std::shared_ptr<engine::AnimatorController> EnemyController() {
    static std::shared_ptr<engine::AnimatorController> c = engine::AnimatorController::FromJson(
        nlohmann::json::parse(R"({"Parameters": [
            {"Name": "Move", "Type": "bool"}, {"Name": "Attack", "Type": "bool"}, {"Name": "BreakFree", "Type": "trigger"},
            {"Name": "PowerJump", "Type": "bool"}, {"Name": "idle", "Type": "int"},
            {"Name": "SpeedUpper", "Type": "float", "Default": 1}, {"Name": "SpeedLower", "Type": "float", "Default": 1}],
            "Layers": []})"),
        "EnemyTest");
    return c;
}

class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnemyPartsLookup::Init();
        // Adopt runs the controller's hooks with level 1; the fixture's own level is written after
        // that.
        game->Level = 1;
        // Created detached so that the model and the globals are assigned before the controller's
        // hooks run.
        engine::SceneObject* o = app.CreateDetached("GameController", nullptr, nullptr);
        gc = o->AddComponent<Controllers::GameController>();
        gc->gameModel = game;
        gc->globals = std::make_shared<Models::GlobalsModel>();
        app.Adopt({o});
        // Marked as loading, the controller leaves the level scenes alone on its first frame.
        game->State = Models::GameState::Loading;
        game->Level = level;
        player = app.CreateObject("Player")->AddComponent<FakePlayer>();
        // Ten units from an enemy at the origin, far outside the attack distance of 1.5 that Make
        // sets; a test that wants an attack moves the player closer.
        player->GetTransform().SetPosition({0, 0, -10});
    }

    // One enemy at `pos`, under `parent`; `configure` sets authored fields before its hooks run.
    // Left detached (no hooks run) when `adopt` is false, for a parent adopted later.
    template <class E = Enemy>
    Built<E> Make(const glm::vec3& pos = {0, 0, 0}, engine::Transform* parent = nullptr,
                  const std::function<void(std::type_identity_t<E>&)>& configure = nullptr, bool adopt = true) {
        // The whole tree is put together detached, so limbs, lists and authored fields are in
        // place before the first hook runs.
        Built<E> b;
        engine::SceneObject* root = app.CreateDetached("Enemy", parent, nullptr);
        b.root = root;
        root->GetTransform().SetPosition(pos);
        b.coins = root->AddComponent<FakeCoins>();
        b.locker = root->AddComponent<EnemyBodyLocker>();
        b.mediator = root->AddComponent<NavMeshAgentMediator>();
        b.enemy = root->template AddComponent<E>();
        engine::Transform* rt = &root->GetTransform();

        engine::SceneObject* view = app.CreateDetached("View", rt, nullptr);
        b.animator = view->AddComponent<engine::Animator>();
        b.animator->Controller = EnemyController();
        b.caster = view->AddComponent<EnemyAnimationEventsCaster>();
        b.body = view->AddComponent<engine::MeshRenderer>();
        b.body->SetSharedMaterial(std::make_shared<engine::Material>("Character"));
        // Takes an offset from the enemy's foot and sets a world position: with pos {3, 0, 0} the
        // head lands at {3, 1.7, 0}.
        auto limb = [&](const char* name, const glm::vec3& at) {
            engine::SceneObject* l = app.CreateDetached(name, &view->GetTransform(), nullptr);
            l->GetTransform().SetPosition(pos + at);
            l->AddComponent<engine::SphereCollider>();
            auto* rb = l->AddComponent<engine::Rigidbody>();
            // Without gravity a limb moves only when something pushes it, so velocity and settling
            // checks see just what the test caused.
            rb->SetUseGravity(false);
            return rb;
        };
        b.spine = limb("Spine", {0, 1.2f, 0});
        b.head = limb("Head", {0, 1.7f, 0});
        b.arm = limb("Arm", {0.4f, 1.3f, 0});
        b.leg = limb("Leg", {0.2f, 0.5f, 0});
        auto* lookup = view->AddComponent<EnemyPartsLookup>();
        lookup->EnemyController = b.enemy;
        b.icon = app.CreateDetached("AngerIcon", rt, nullptr);
        b.icon->GetTransform().SetLocalPosition({0, 2.3f, 0});

        b.locker->UpperRBS = {b.spine, b.head, b.arm};
        // The leg is the sole lower body, so locking it alone is enough to bring the chase speed
        // to 0.
        b.locker->LowerRBS = {b.leg};
        E& e = *b.enemy;
        e.SpineRB = b.spine;
        e.HeadRB = b.head;
        e.View = view;
        e.AngerIcon = b.icon;
        // Tests compare against these numbers: 4 is the free chase speed, 2 the speed once bound,
        // and 1.5 the reach of an attack.
        e.MaxSpeed = 4.0f;
        e.BoundedSpeed = 2.0f;
        e.AttackDistance = 1.5f;
        // Runs after the defaults above, so a test can override them as well as set further
        // fields.
        if (configure) configure(e);
        // Enemies built under a detached stage wake with it.
        if (adopt) app.Adopt({root});
        return b;
    }

    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) app.Frame(dt);
    }
    // Adding 0.5 rounds to the nearest frame, since the cast cuts off: 1.1 / 0.02 may come out
    // just under 55 and still gives 55 frames.
    void Seconds(float s, float dt = 0.02f) { Frames(int(s / dt + 0.5f), dt); }

    int level = 1;
    // Declared before the app, so it is in place when the app is constructed and is destroyed
    // after it.
    spinetest::DataDirScope data;
    engine::App app;
    std::shared_ptr<Models::GameModel> game = std::make_shared<Models::GameModel>();
    Controllers::GameController* gc = nullptr;
    FakePlayer* player = nullptr;
};

}  // namespace enemytest
