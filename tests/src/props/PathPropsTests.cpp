// The props a player meets along the path and around a stop: pick-ups wired through a notifier,
// coins, things that fly off or fade in when enabled, a follower keeping its bearing, a magnet's
// pull and a platform stopped by its operator's death.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PropsFixture.h"
#include "core/models/GameModel.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/Image.h"
#include "props/CollectibleCoins.h"
#include "props/CollisionNotifier.h"
#include "props/DisablePlatform.h"
#include "props/DragTo.h"
#include "props/FadeInFx.h"
#include "props/ForceToTarget.h"
#include "props/LocalMoveFx.h"
#include "props/MoveLeftRight.h"

using namespace propstest;

namespace {

class PathPropsTest : public PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        engine::TweenSubsystem::Ensure();
    }
    // A collider on `layer`, as the other side of a trigger or contact.
    engine::Collider* Other(int layer) {
        engine::SceneObject* o = app.CreateObject("Visitor");
        o->SetLayer(layer);
        return o->AddComponent<engine::SphereCollider>();
    }
    // Built inactive so its fields are in place when it wakes, as a scene file would have them.
    template <class T, class Setup> T* Spawn(const char* name, Setup setup, engine::SceneObject** out = nullptr) {
        engine::SceneObject* o = app.CreateObject(name);
        o->SetActive(false);
        T* c = o->AddComponent<T>();
        setup(*c, *o);
        if (out) *out = o;
        o->SetActive(true);
        return c;
    }
};

// The scene form of the notifier: each list collects its collectibles when the other collider's
// layer is in the binding's mask, and only on its own moment.
TEST_F(PathPropsTest, NotifierBindingsCollectOnTheirMomentAndLayersOnly) {
    enum Moment { Enter, Exit, Touch, Leave };
    struct Case {
        const char* name;
        Moment bound, happens;
        uint32_t layers;
        int otherLayer;
        bool collected;
    } cases[] = {
        {"trigger enter on the layer", Enter, Enter, 1u << 2, 2, true},
        {"trigger enter off the layer", Enter, Enter, 1u << 2, 11, false},
        {"bound to exit, only entered", Exit, Enter, 0xFFFFFFFFu, 11, false},
        {"trigger exit", Exit, Exit, 0xFFFFFFFFu, 11, true},
        {"contact begin", Touch, Touch, 1u << 10, 10, true},
        {"contact end", Leave, Leave, 1u << 10, 10, true},
        {"contact end off the layer", Leave, Leave, 1u << 10, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* pickObj = nullptr;
        auto* pick = Spawn<Collectible>("Pickup", [](Collectible& p, engine::SceneObject&) { p.layer = 2; }, &pickObj);
        auto* notifier = Spawn<CollisionNotifier>("Notifier", [&](CollisionNotifier& n, engine::SceneObject&) {
            std::vector<NotifierCall> calls{{engine::Ref<Collectible>(pick), c.layers}};
            (c.bound == Enter ? n.TriggerEnterCalls : c.bound == Exit ? n.TriggerExitCalls : c.bound == Touch ? n.CollisionEnterCalls : n.CollisionExitCalls) = calls;
        });
        int raised = 0;
        engine::ScopedConnection conn(notifier->TriggerEnter.Subscribe([&](engine::Collider*) { ++raised; }));
        engine::Collider* other = Other(c.otherLayer);
        engine::Collision contact;
        contact.collider = engine::Ref<engine::Collider>(other);
        switch (c.happens) {
            case Enter: notifier->OnTriggerEnter(other); break;
            case Exit: notifier->OnTriggerExit(other); break;
            case Touch: notifier->OnCollisionEnter(contact); break;
            case Leave: notifier->OnCollisionExit(contact); break;
        }
        EXPECT_EQ(pick->Collected(), c.collected);
        EXPECT_EQ(raised, c.happens == Enter ? 1 : 0) << "code subscribers hear it too";
        Frames(1);
        EXPECT_EQ(app.FindObjectByName("Pickup") == nullptr, c.collected);
        for (const char* n : {"Pickup", "Notifier", "Visitor"})
            if (auto* o = app.FindObjectByName(n)) engine::Destroy(o);
        Frames(1);
    }
}

TEST_F(PathPropsTest, ANotifierBindingWithoutItsCollectibleSaysWhichAndDoesNothing) {
    CollisionNotifier* notifier = nullptr;
    auto errors = ErrorsOf([&] {
        notifier = Spawn<CollisionNotifier>("GunPickup", [](CollisionNotifier& n, engine::SceneObject&) {
            n.TriggerEnterCalls = {NotifierCall{}};
        });
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GunPickup"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("TriggerEnter[0].Collect"), std::string::npos) << errors[0];
    EXPECT_TRUE(ErrorsOf([&] { notifier->OnTriggerEnter(Other(2)); }).empty());
}

// Coins go to the running level's coins once, however often they are collected.
TEST_F(PathPropsTest, CoinsAddToTheLevelsCoinsOnceAndBadCountsFallBack) {
    game->LevelMoney = 0;
    auto* coins = Spawn<CollectibleCoins>("Coins", [](CollectibleCoins& c, engine::SceneObject&) {
        c.layer = 14;
        c.coins = 7;
    });
    coins->Collect();
    coins->Collect();
    EXPECT_EQ(game->LevelMoney, 7);
    CollectibleCoins* bad = nullptr;
    auto errors = ErrorsOf([&] { bad = Spawn<CollectibleCoins>("Bad", [](CollectibleCoins& c, engine::SceneObject&) { c.coins = -3; }); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("coins"), std::string::npos);
    EXPECT_EQ(bad->coins, 5);
}

// Enabled, it waits out its delay, then slides away: 50 units along its forward axis, or by its
// offset when one is set; bad timings fall back to the defaults with one word each.
TEST_F(PathPropsTest, LocalMoveFxSlidesAwayAfterItsDelay) {
    struct Case {
        const char* name;
        glm::vec3 offset;
        glm::vec3 expected;  // the move, in the parent's space (the object is turned 90 degrees)
    } cases[] = {
        {"along its forward", glm::vec3(0.0f), glm::vec3(50, 0, 0)},
        {"by its offset", glm::vec3(0, 3, 1), glm::vec3(0, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* o = nullptr;
        auto* fx = Spawn<LocalMoveFx>("Flock", [&](LocalMoveFx& f, engine::SceneObject& obj) {
            f.Duration = 0.5f;
            f.Delay = 0.3f;
            f.Offset = c.offset;
            f.SetEnabled(false);
            obj.GetTransform().SetLocalPosition({1, 2, 3});
            obj.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
        }, &o);
        Seconds(0.5f);
        EXPECT_NEAR(glm::length(o->GetTransform().LocalPosition() - glm::vec3(1, 2, 3)), 0.0f, 1e-4f) << "still until enabled";
        fx->SetEnabled(true);
        Seconds(0.2f);
        EXPECT_NEAR(glm::length(o->GetTransform().LocalPosition() - glm::vec3(1, 2, 3)), 0.0f, 1e-4f) << "waits out its delay";
        Seconds(0.7f);
        EXPECT_NEAR(glm::length(o->GetTransform().LocalPosition() - (glm::vec3(1, 2, 3) + c.expected)), 0.0f, 1e-3f);
        engine::Destroy(o);
        Frames(1);
    }
    LocalMoveFx* bad = nullptr;
    auto errors = ErrorsOf([&] {
        bad = Spawn<LocalMoveFx>("Bad", [](LocalMoveFx& f, engine::SceneObject&) {
            f.Duration = -1.0f;
            f.Delay = std::numeric_limits<float>::quiet_NaN();
        });
    });
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(bad->Duration, 0.5f);
    EXPECT_EQ(bad->Delay, 0.0f);
}

// Every image below it starts transparent and ends at the opacity it was authored with, each time
// it is enabled, also when it was hidden half-way through.
TEST_F(PathPropsTest, FadeInFxFadesEachGraphicToItsOwnOpacity) {
    engine::SceneObject* root = nullptr;
    engine::Image* images[3] = {};
    const float authored[3] = {1.0f, 0.5f, 0.0f};
    auto* fx = Spawn<FadeInFx>("Card", [&](FadeInFx& f, engine::SceneObject& o) {
        f.Duration = 0.4f;
        f.Delay = 0.1f;
        for (int i = 0; i < 3; ++i) {
            images[i] = app.CreateObject("Part", &o.GetTransform())->AddComponent<engine::Image>();
            images[i]->Color.a = authored[i];
        }
    }, &root);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first show" : "shown again after a hide half-way");
        for (auto* img : images) EXPECT_EQ(img->Color.a, 0.0f);
        Seconds(0.6f);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(images[i]->Color.a, authored[i], 1e-4f);
        root->SetActive(false);
        root->SetActive(true);
        Seconds(0.2f);
        root->SetActive(false);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(images[i]->Color.a, authored[i], 1e-4f) << "hidden: back to as authored";
        root->SetActive(true);
    }
    (void)fx;
}

// Once enabled it keeps the bearing it had to its target: moved sideways, the target drags it
// round; a follower without a target says so.
TEST_F(PathPropsTest, DragToKeepsItsBearingToItsTarget) {
    engine::SceneObject* target = app.CreateObject("Cover");
    target->GetTransform().SetPosition({0, 0, 0});
    engine::SceneObject* drone = nullptr;
    Spawn<DragTo>("Drone", [&](DragTo& d, engine::SceneObject& o) {
        d.target = engine::Ref<engine::SceneObject>(target);
        o.GetTransform().SetPosition({0, 3, -1});
    }, &drone);
    const glm::vec3 bearing = glm::normalize(glm::vec3(0, -3, 1));
    for (float x : {1.0f, 2.5f, -1.0f}) {
        target->GetTransform().SetPosition({x, 0, 0});
        Frames(1);
        const glm::vec3 d = target->GetTransform().Position() - drone->GetTransform().Position();
        EXPECT_NEAR(glm::length(glm::normalize(d) - bearing), 0.0f, 1e-4f) << x;
    }
    auto errors = ErrorsOf([&] { Spawn<DragTo>("Loose", [](DragTo&, engine::SceneObject&) {}); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("target"), std::string::npos);
}

// The magnet's pull: a steady force towards its target; a negative force is refused.
TEST_F(PathPropsTest, ForceToTargetPullsTowardsItsTarget) {
    engine::SceneObject* head = app.CreateObject("Head");
    head->GetTransform().SetPosition({0, 5, 0});
    engine::Rigidbody* crate = Loose({3, 5, 0}, "Crate", 2.0f);
    crate->GetSceneObject()->SetActive(false);
    auto* pull = crate->GetSceneObject()->AddComponent<ForceToTarget>();
    pull->Target = engine::Ref<engine::SceneObject>(head);
    pull->Force = 4.0f;
    crate->GetSceneObject()->SetActive(true);
    Seconds(0.5f);
    EXPECT_LT(crate->Velocity().x, -0.5f) << "towards the head";
    EXPECT_NEAR(crate->Velocity().y, 0.0f, 1e-3f);
    engine::Rigidbody* other = Loose({3, 0, 0}, "Other");
    other->GetSceneObject()->SetActive(false);
    auto* bad = other->GetSceneObject()->AddComponent<ForceToTarget>();
    bad->Target = engine::Ref<engine::SceneObject>(head);
    bad->Force = -4.0f;
    auto errors = ErrorsOf([&] { other->GetSceneObject()->SetActive(true); });
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(bad->Force, 0.0f);
}

// The moving cover stops where it is once its operator is killed, and for good.
TEST_F(PathPropsTest, DisablePlatformStopsItsMoverWhenItsEnemyDies) {
    auto op = Make({0, 0, 5});
    engine::SceneObject* cover = app.CreateObject("Cover");
    cover->SetActive(false);
    auto* mover = cover->AddComponent<MoveLeftRight>();
    mover->end = {4, 0, 0};
    mover->duration = 0.5f;
    cover->AddComponent<DisablePlatform>()->Enemy = op.enemy;
    cover->SetActive(true);
    Seconds(0.7f);
    EXPECT_GE(mover->Passes(), 1);
    op.enemy->Kill({0, 0, 1});
    Frames(2);
    EXPECT_EQ(cover->GetComponent<MoveLeftRight>(), nullptr);
    EXPECT_EQ(cover->GetComponent<DisablePlatform>(), nullptr);
    const glm::vec3 at = cover->GetTransform().Position();
    Seconds(1.0f);
    EXPECT_NEAR(glm::length(cover->GetTransform().Position() - at), 0.0f, 1e-4f);
}

}  // namespace
