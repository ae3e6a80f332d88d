/*
 * Scans the running app's components and returns the first implementing the player contract.
 */
#include "enemies/IPlayerTarget.h"

#include "engine/core/App.h"

engine::Component* IPlayerTarget::Find() {
    engine::App* app = engine::App::Current();
    if (!app) return nullptr;
    for (engine::Component* c : app->AllComponents())
        if (dynamic_cast<IPlayerTarget*>(c)) return c;
    return nullptr;
}
