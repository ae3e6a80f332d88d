// A headless App with a ground slab on the "Ground" layer, walls and agents, stepped frame by frame.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshWorld.h"
#include "engine/physics/Collider.h"

namespace navtest {

using namespace engine;

constexpr int kGroundLayer = 8;

inline AppConfig Config(const std::string& contentDir = "content") {
    AppConfig c;
    c.contentDir = contentDir;
    return c;
}

class NavTest : public ::testing::Test {
protected:
    NavTest() { Layers::SetName(kGroundLayer, "Ground"); }

    App app{Config()};

    // A box whose top face is at `top`, centred on `centre` in x and z.
    SceneObject* Slab(const std::string& name, glm::vec3 centre, glm::vec3 size, int layer = kGroundLayer) {
        SceneObject* o = app.CreateObject(name);
        o->SetLayer(layer);
        o->GetTransform().SetPosition(centre);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    SceneObject* Floor(glm::vec3 size = {20, 1, 20}) { return Slab("Floor", {0, -0.5f, 0}, size); }
    NavMeshAgent* Agent(const std::string& name, glm::vec3 pos, float stopping = 0.1f) {
        SceneObject* o = app.CreateObject(name);
        o->GetTransform().SetPosition(pos);
        auto* a = o->AddComponent<NavMeshAgent>();
        a->SetStoppingDistance(stopping);
        a->SetRadius(0.4f);
        a->SetSpeed(3.5f);
        a->SetAcceleration(12.0f);
        return a;
    }
    NavMeshWorld* Nav() { return NavMeshWorld::Get(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.Frame(1.0f / 60.0f);
    }
    static glm::vec3 Pos(const Component* c) { return c->GetTransform().Position(); }
    static float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
};

}  // namespace navtest
