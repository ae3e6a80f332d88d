// A loose obstacle that a strip shoves: the first time tape catches its body it gets a push along
// the strip's flight, so a well thrown strip knocks it over.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "tape/ITapeAttachListener.h"

namespace engine {
class Rigidbody;
}

class ObstacleForce : public engine::Component, public ITapeAttachListener {
public:
    float force = 0.0f;

    void OnTapeConnected(TapeRigidbody*, Tape*) override {}
    void OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>& just, Tape* tape) override;

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<engine::Rigidbody> myBody;
};
