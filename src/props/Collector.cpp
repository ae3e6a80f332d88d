/*
 * Calls Collect on the Collectible of an object entering the trigger, provided that object's layer
 * is in the mask.
 */
#include "props/Collector.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "props/Collectible.h"

static engine::TypeBuilder<Collector> reg_ =
    engine::TypeBuilder<Collector>("Collector").Base<engine::Component>().Field("collectLayers", &Collector::collectLayers);

void Collector::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    engine::SceneObject* o = other->GetSceneObject();
    // Layer 3 tests the bit worth 8; the default mask of 0 collects nothing.
    if ((collectLayers & (1u << uint32_t(o->Layer()))) == 0) return;
    if (auto* c = o->GetComponent<Collectible>()) c->Collect();
}
