// Passes its object's trigger and contact moments on, so a scene can wire a pick-up or a switch
// without a component of its own: code subscribes to the four events, and a scene file lists, per
// moment, the collectibles to collect when something on the given layers enters or touches.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/physics/ICollisionListener.h"

class Collectible;

// One authored binding: `Collect` is collected when the other collider's object lies on one of
// `Layers` (a layer mask; all layers unless set).
struct NotifierCall {
    static constexpr bool kRecord = true;
    engine::Ref<Collectible> Collect;
    uint32_t Layers = 0xFFFFFFFFu;
};

class CollisionNotifier : public engine::Component, public engine::ICollisionListener {
public:
    engine::Event<engine::Collider*> TriggerEnter;
    engine::Event<engine::Collider*> TriggerExit;
    engine::Event<const engine::Collision&> CollisionEnter;
    engine::Event<const engine::Collision&> CollisionExit;

    // ---- authored (the scene form of the four event lists) ----
    std::vector<NotifierCall> TriggerEnterCalls, TriggerExitCalls, CollisionEnterCalls, CollisionExitCalls;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionExit(const engine::Collision& c) override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    static void Run(const std::vector<NotifierCall>& calls, engine::Collider* other);
};
