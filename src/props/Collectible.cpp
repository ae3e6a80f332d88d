/*
 * Puts the object on its pick-up layer at Awake and destroys the pick-up when it is collected. An
 * override gives its reward first and calls this Collect last, since that sets `collected` and
 * removes the root.
 */
#include "props/Collectible.h"

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

static engine::TypeBuilder<Collectible> reg_ = engine::TypeBuilder<Collectible>("Collectible")
                                                   .Base<engine::Component>()
                                                   .Field("layer", &Collectible::layer)
                                                   .Field("rootObject", &Collectible::rootObject);

void Collectible::Awake() {
    // Layers serve as bit positions in 32-bit masks, so only 0 to 31 can be shifted without
    // undefined behaviour.
    if (layer < 0 || layer > 31) {
        engine::Log::Error("Collectible on {0}: layer is {1}; keeping its object's layer", GetName(), layer);
        layer = GetSceneObject()->Layer();
    }
    GetSceneObject()->SetLayer(layer);
}

void Collectible::Collect() {
    // A second collection (two collectors in the same step) changes nothing.
    if (collected) return;
    collected = true;
    engine::SceneObject* root = rootObject ? rootObject.Get() : GetSceneObject();
    if (root && !root->IsPendingDestroy()) engine::Destroy(root);
}
