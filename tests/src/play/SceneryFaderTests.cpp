// Scenery in the way of the level camera: what stands between the camera and the hero fades while
// it is there and comes back solid, what only looks close to the sight line (beside it, or a turned
// bar whose box crosses it) stays as it is, and the hero's own parts, strips and coins never fade.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/App.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "play/SceneryFader.h"

namespace {

struct Piece {
    const char* name;
    glm::vec3 at, size, euler;
    const char* layer;      // null: Default
    bool onTheHero;         // a child of the hero
    bool fades;
};

// The camera sits where the level rig puts it, 6.5 up and 7 behind the hero at the origin.
const Piece kPieces[] = {
    {"Crossbar", {0, 3.6f, -3.5f}, {6, 0.4f, 0.4f}, {0, 0, 0}, nullptr, false, true},
    {"CrateInFront", {0, 0.8f, -1.2f}, {1, 1, 1}, {0, 30, 0}, nullptr, false, true},
    {"Beside", {4, 1, -2}, {1, 2, 1}, {0, 0, 0}, nullptr, false, false},
    {"BehindHim", {0, 1, 3}, {3, 3, 1}, {0, 0, 0}, nullptr, false, false},
    // Its box spans the sight lines; the bar itself passes well below them.
    {"TurnedBar", {2.5f, 3.5f, -3.5f}, {8, 0.2f, 0.2f}, {0, 0, 45}, nullptr, false, false},
    {"Ground", {0, -0.5f, 0}, {30, 1, 30}, {0, 0, 0}, nullptr, false, false},
    {"Gun", {0, 1.3f, -0.5f}, {0.2f, 0.2f, 0.6f}, {0, 0, 0}, nullptr, true, false},
    {"Strip", {0, 2.5f, -2.5f}, {3, 0.05f, 1}, {0, 0, 0}, "Tape", false, false},
    {"Coin", {0, 1.5f, -1.5f}, {0.4f, 0.4f, 0.1f}, {0, 0, 0}, "Coin", false, false},
};

class SceneryFaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Graphics::SetAccepting(true);  // as while a window draws the level
        engine::PhysicsWorld::Get();  // reads the content's layer names
        hero = app.CreateObject("Hero");
        engine::SceneObject* eye = app.CreateObject("Camera");
        eye->GetTransform().SetPosition(glm::vec3(0, 6.5f, -7));
        fader = eye->AddComponent<SceneryFader>();
        fader->Target = hero;
        auto material = std::make_shared<engine::Material>("Standard");
        for (const Piece& p : kPieces) {
            engine::SceneObject* o = app.CreateObject(p.name, p.onTheHero ? &hero->GetTransform() : nullptr);
            o->GetTransform().SetPosition(p.at);
            o->GetTransform().SetEulerAngles(p.euler);
            o->GetTransform().SetLocalScale(p.size);
            if (p.layer) o->SetLayer(engine::Layers::NameToLayer(p.layer));
            o->AddComponent<engine::MeshFilter>()->Mesh = engine::MeshPrimitives::Box();
            engine::MeshRenderer* r = o->AddComponent<engine::MeshRenderer>();
            r->SetSharedMaterial(material);
            renderers.push_back(r);
        }
    }
    void TearDown() override { engine::Graphics::SetAccepting(false); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.Frame(1.0f / 60.0f);
    }
    engine::App app;
    engine::SceneObject* hero = nullptr;
    SceneryFader* fader = nullptr;
    std::vector<engine::MeshRenderer*> renderers;
};

TEST_F(SceneryFaderTest, WhatStandsBetweenTheCameraAndTheHeroFadesAndNothingElse) {
    ASSERT_GE(engine::Layers::NameToLayer("Tape"), 0) << "the content's layer names are read";
    Frames(3);
    EXPECT_GT(renderers[0]->Opacity, fader->FadedOpacity) << "it fades over a few frames, not at once";
    EXPECT_LT(renderers[0]->Opacity, 1.0f);
    Frames(60);
    for (size_t i = 0; i < std::size(kPieces); ++i)
        EXPECT_FLOAT_EQ(renderers[i]->Opacity, kPieces[i].fades ? fader->FadedOpacity : 1.0f) << kPieces[i].name;
}

TEST_F(SceneryFaderTest, ItTurnsSolidAgainOnceOutOfTheWayOrWhenTheFaderGoes) {
    Frames(60);
    ASSERT_FLOAT_EQ(renderers[0]->Opacity, fader->FadedOpacity);
    renderers[0]->GetTransform().SetPosition(glm::vec3(20, 3.6f, -3.5f));  // the swinging prop swings away
    Frames(3);
    EXPECT_GT(renderers[0]->Opacity, fader->FadedOpacity);
    EXPECT_LT(renderers[0]->Opacity, 1.0f);
    Frames(60);
    EXPECT_FLOAT_EQ(renderers[0]->Opacity, 1.0f);
    ASSERT_FLOAT_EQ(renderers[1]->Opacity, fader->FadedOpacity);

    // A level unloading or the camera switched off leaves no see-through scenery behind.
    fader->GetSceneObject()->SetActive(false);
    EXPECT_FLOAT_EQ(renderers[1]->Opacity, 1.0f);
}

}  // namespace
