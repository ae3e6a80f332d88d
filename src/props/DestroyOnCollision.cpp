/*
 * Collision events maintain a list of the Destroyable components being touched, and Update deals
 * damage to that list. The entries are engine::Ref handles, so a target that has gone reads as
 * null and is dropped in the next Update.
 */
#include "props/DestroyOnCollision.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsTypes.h"
#include "props/Destroyable.h"
#include "props/PropFields.h"

static engine::TypeBuilder<DestroyOnCollision> reg_ = engine::TypeBuilder<DestroyOnCollision>("DestroyOnCollision")
                                                          .Base<engine::Component>()
                                                          .Field("DamagePerSecond", &DestroyOnCollision::DamagePerSecond);

void DestroyOnCollision::Awake() {
    Props::CheckNonNegative(*this, "DestroyOnCollision", "DamagePerSecond", DamagePerSecond, 100.0f);
    currentDestroyables.reserve(8);
}

void DestroyOnCollision::OnCollisionEnter(const engine::Collision& collision) {
    engine::SceneObject* o = collision.GetSceneObject();
    Destroyable* d = o ? o->GetComponent<Destroyable>() : nullptr;
    if (!d) return;
    engine::Ref<Destroyable> ref(d);
    // A second entry for the same object would make it take the damage twice a frame.
    if (std::find(currentDestroyables.begin(), currentDestroyables.end(), ref) == currentDestroyables.end()) currentDestroyables.push_back(ref);
}

void DestroyOnCollision::OnCollisionExit(const engine::Collision& collision) {
    engine::SceneObject* o = collision.GetSceneObject();
    Destroyable* d = o ? o->GetComponent<Destroyable>() : nullptr;
    if (!d) return;
    std::erase(currentDestroyables, engine::Ref<Destroyable>(d));
}

void DestroyOnCollision::Update() {
    // Scaled by frame time: 100 per second over a 0.02 s frame is 2 damage.
    const float damage = DamagePerSecond * engine::Time::DeltaTime();
    // Runs from the back so that erasing entry i shifts only entries already visited; testing
    // before the decrement keeps an empty list from wrapping the unsigned index.
    for (size_t i = currentDestroyables.size(); i-- > 0;) {
        Destroyable* d = currentDestroyables[i].Get();
        if (!d || d->Hit(damage)) currentDestroyables.erase(currentDestroyables.begin() + std::ptrdiff_t(i));
    }
}
