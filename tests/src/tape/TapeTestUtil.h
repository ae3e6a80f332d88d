// Small builders shared by the tape tests: strips with their siblings, bodies to stick to, and a
// stand-in enemy that records what the tape tells it.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "FakeWorld.h"
#include "engine/core/App.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "tape/ITapeAttachListener.h"
#include "tape/Tape.h"
#include "tape/TapeCloth.h"
#include "tape/TapeClothMesh.h"
#include "tape/TapeHooks.h"
#include "tape/TapeJoint.h"

namespace tapetest {

// A kinematic body (it stays where it is put unless a test moves it).
inline TapeRigidbody* MakeBody(engine::App& app, const glm::vec3& pos, const char* name = "Body", engine::Transform* parent = nullptr) {
    auto* o = app.CreateObject(name, parent);
    o->GetTransform().SetPosition(pos);
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    return rb;
}

// A cloth on its own object at `pos`, answering queries from `world`.
inline TapeCloth* MakeCloth(engine::App& app, const std::shared_ptr<FakeWorld>& world, const glm::vec3& pos = {0, 0, 0}) {
    auto* o = app.CreateObject("Tape");
    o->GetTransform().SetPosition(pos);
    auto* cloth = o->AddComponent<TapeCloth>();
    cloth->SetQueries(world);
    return cloth;
}

struct Skin {
    std::shared_ptr<engine::Material> overlay = std::make_shared<engine::Material>("Tape");
    std::shared_ptr<engine::Material> front = std::make_shared<engine::Material>("Tape");
    std::shared_ptr<engine::Material> back = std::make_shared<engine::Material>("Tape");
    std::shared_ptr<engine::Material> dissolve = std::make_shared<engine::Material>("Dissolve");
};

// A whole strip as the template builds it: cloth, mesh, joints, then the tape itself.
inline Tape* MakeTape(engine::App& app, const std::shared_ptr<FakeWorld>& world, const Skin& skin, const glm::vec3& pos = {0, 0, 0},
                      engine::Transform* parent = nullptr) {
    auto* o = app.CreateObject("Tape", parent);
    o->GetTransform().SetPosition(pos);
    auto* cloth = o->AddComponent<TapeCloth>();
    cloth->SetQueries(world);
    o->AddComponent<TapeClothMesh>()->DissolveMaterial = skin.dissolve;
    o->AddComponent<TapeJoint>();
    auto* tape = o->AddComponent<Tape>();
    tape->VertexOffset = 0.2f;
    tape->MaxWidth = 8.0f;
    tape->DefaultOverlayMaterial = skin.overlay;
    tape->DefaultSkinMaterial = skin.front;
    tape->DefaultSkinBackMaterial = skin.back;
    return tape;
}

// Records every call a strip makes on an enemy, and listens like one.
struct FakeEnemy : engine::Component, ITapeEnemy, ITapeAttachListener {
    std::vector<TapeRigidbody*> locked;
    int bound = 0;
    int attachedToFixed = 0;
    int attachedCalls = 0;
    std::vector<glm::vec3> kills;
    bool tensionResistance = false;
    std::vector<TapeRigidbody*> connectedTo;

    void LockBody(TapeRigidbody* body) override { locked.push_back(body); }
    void Bound(const glm::vec3&) override { ++bound; }
    void OnAttachedToFixedBody() override { ++attachedToFixed; }
    void Kill(const glm::vec3& f) override { kills.push_back(f); }
    bool TensionResistance() const override { return tensionResistance; }
    void OnTapeConnected(TapeRigidbody* other, Tape*) override { connectedTo.push_back(other); }
    void OnTapeAttached(const std::vector<TapeBodyRef>&, const std::vector<TapeBodyRef>&, Tape*) override { ++attachedCalls; }
};

// An enemy: a root with the enemy component and `limbs` kinematic body parts under it, registered
// with the tape's enemy and ragdoll lookups through `registry`.
struct EnemyRegistry {
    std::map<const TapeRigidbody*, FakeEnemy*> owner;
    EnemyRegistry() {
        TapeHooks::SetEnemyLookup([this](const TapeRigidbody* rb) -> ITapeEnemy* {
            auto it = owner.find(rb);
            return it == owner.end() ? nullptr : it->second;
        });
        TapeHooks::SetOwnerLookup([this](const TapeRigidbody* rb) -> const engine::Object* {
            auto it = owner.find(rb);
            return it == owner.end() ? nullptr : it->second;
        });
    }
    ~EnemyRegistry() { TapeHooks::Reset(); }
    FakeEnemy* Make(engine::App& app, const glm::vec3& pos, int limbs, std::vector<TapeRigidbody*>& out) {
        auto* root = app.CreateObject("Enemy");
        root->GetTransform().SetPosition(pos);
        auto* e = root->AddComponent<FakeEnemy>();
        for (int i = 0; i < limbs; ++i) {
            TapeRigidbody* rb = MakeBody(app, pos + glm::vec3(0, 0.5f * float(i), 0), "Limb", &root->GetTransform());
            owner[rb] = e;
            out.push_back(rb);
        }
        return e;
    }
};

}  // namespace tapetest
