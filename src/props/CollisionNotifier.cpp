/*
 * Hands each trigger or contact callback first to the subscribers of its event and then to Run,
 * which collects the Collectibles listed for that moment. Run filters by the other object's layer,
 * with a separate mask for each binding. Awake only reports bindings without a target; they stay
 * in the lists and Run passes over them.
 */
#include "props/CollisionNotifier.h"

#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "props/Collectible.h"
#include "props/PropFields.h"

static engine::TypeBuilder<NotifierCall> callReg_ =
    engine::TypeBuilder<NotifierCall>("NotifierCall").Field("Collect", &NotifierCall::Collect).Field("Layers", &NotifierCall::Layers);
// The scene names lack the `Calls` suffix: "TriggerEnter" in a scene fills TriggerEnterCalls, not
// the event member of that name.
static engine::TypeBuilder<CollisionNotifier> reg_ = engine::TypeBuilder<CollisionNotifier>("CollisionNotifier")
                                                         .Base<engine::Component>()
                                                         .Field("TriggerEnter", &CollisionNotifier::TriggerEnterCalls)
                                                         .Field("TriggerExit", &CollisionNotifier::TriggerExitCalls)
                                                         .Field("CollisionEnter", &CollisionNotifier::CollisionEnterCalls)
                                                         .Field("CollisionExit", &CollisionNotifier::CollisionExitCalls);

void CollisionNotifier::Awake() {
    // A binding whose collectible did not resolve would silently do nothing: say which one.
    auto check = [this](const std::vector<NotifierCall>& calls, const char* list) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (!calls[i].Collect) Props::MissingField(*this, "CollisionNotifier", (std::string(list) + "[" + std::to_string(i) + "].Collect").c_str());
    };
    check(TriggerEnterCalls, "TriggerEnter");
    check(TriggerExitCalls, "TriggerExit");
    check(CollisionEnterCalls, "CollisionEnter");
    check(CollisionExitCalls, "CollisionExit");
}

void CollisionNotifier::Run(const std::vector<NotifierCall>& calls, engine::Collider* other) {
    // Subscribers have been called by this point, so a null collider stops the bindings but not
    // the event.
    if (!other || calls.empty()) return;
    const engine::SceneObject* o = other->GetSceneObject();
    if (!o) return;
    // Layer 4 gives the value 16, so a binding with Layers 17 (16 + 1) matches and one with 15
    // does not.
    const uint32_t bit = 1u << uint32_t(o->Layer());
    // The loop does not stop at the first match. If two bindings name the same Collectible, the
    // second call returns early on its `collected` flag.
    for (const NotifierCall& c : calls)
        if ((c.Layers & bit) != 0)
            if (Collectible* target = c.Collect.Get()) target->Collect();
}

void CollisionNotifier::OnTriggerEnter(engine::Collider* other) {
    TriggerEnter.Raise(other);
    // Bindings run after the event, so subscribers are told before a Collect here asks for a
    // pick-up's root to be destroyed.
    Run(TriggerEnterCalls, other);
}

void CollisionNotifier::OnTriggerExit(engine::Collider* other) {
    TriggerExit.Raise(other);
    Run(TriggerExitCalls, other);
}

void CollisionNotifier::OnCollisionEnter(const engine::Collision& c) {
    CollisionEnter.Raise(c);
    Run(CollisionEnterCalls, c.collider.Get());
}

void CollisionNotifier::OnCollisionExit(const engine::Collision& c) {
    CollisionExit.Raise(c);
    Run(CollisionExitCalls, c.collider.Get());
}
