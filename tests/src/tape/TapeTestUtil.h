// Small builders shared by the tape tests: a strip object with its cloth, and bodies to stick to.
#pragma once
#include <memory>

#include "engine/core/App.h"
#include "tape/TapeCloth.h"
#include "FakeWorld.h"

namespace tapetest {

struct FakeBodyComponent : engine::Component {};

inline TapeRigidbody* MakeBody(engine::App& app, const glm::vec3& pos, const char* name = "Body") {
    auto* o = app.CreateObject(name);
    o->GetTransform().SetPosition(pos);
    return o->AddComponent<FakeBodyComponent>();
}

// A cloth on its own object at `pos`, answering queries from `world`.
inline TapeCloth* MakeCloth(engine::App& app, const std::shared_ptr<FakeWorld>& world, const glm::vec3& pos = {0, 0, 0}) {
    auto* o = app.CreateObject("Tape");
    o->GetTransform().SetPosition(pos);
    auto* cloth = o->AddComponent<TapeCloth>();
    cloth->SetQueries(world);
    return cloth;
}

}  // namespace tapetest
