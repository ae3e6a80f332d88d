/*
 * Keeps two static maps, from the identity of a body's scene object to the lookup above it and to
 * that lookup's enemy. Init empties them and hands the tape two query functions; later Start fills
 * them for one enemy, and the queries read them. A body without an entry gives null. Clearing
 * after a Start has run drops its bodies for good, since registration happens just once.
 */
#include "enemies/EnemyPartsLookup.h"

#include "enemies/Enemy.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "tape/TapeHooks.h"

static engine::TypeBuilder<EnemyPartsLookup> reg_ = engine::TypeBuilder<EnemyPartsLookup>("EnemyPartsLookup")
                                                        .Base<engine::Component>()
                                                        .Field("EnemyController", &EnemyPartsLookup::EnemyController);

namespace {
// The game starts with empty maps and the tape asking them, before any scene exists.
struct InitAtStart {
    InitAtStart() { EnemyPartsLookup::Init(); }
} initAtStart_;
}  // namespace

// The map sits inside the function so that it is built on first use. InitAtStart calls in during
// static initialisation, when a namespace-level map in another source file might not be
// constructed yet.
std::unordered_map<uint64_t, engine::Ref<EnemyPartsLookup>>& EnemyPartsLookup::globalCache() {
    static std::unordered_map<uint64_t, engine::Ref<EnemyPartsLookup>> m;
    return m;
}

std::unordered_map<uint64_t, engine::Ref<Enemy>>& EnemyPartsLookup::globalEnemyCache() {
    static std::unordered_map<uint64_t, engine::Ref<Enemy>> m;
    return m;
}

// Packs the object's index into the high half and its generation into the low half: index 5,
// generation 2 gives 0x0000000500000002. An index used again with another generation therefore
// gets a different key.
uint64_t EnemyPartsLookup::Key(const engine::Component* body) {
    const engine::SceneObject* obj = body->GetSceneObject();
    engine::ObjectId id = obj ? obj->Id() : engine::ObjectId{};
    return (uint64_t(id.index) << 32) | id.generation;
}

Enemy* EnemyPartsLookup::GetOwnerEnemy(const engine::Component* body) {
    if (!body) return nullptr;
    auto& m = globalEnemyCache();
    auto it = m.find(Key(body));
    return it == m.end() ? nullptr : it->second.Get();
}

EnemyPartsLookup* EnemyPartsLookup::GetOwner(const engine::Component* body) {
    if (!body) return nullptr;
    auto& m = globalCache();
    auto it = m.find(Key(body));
    return it == m.end() ? nullptr : it->second.Get();
}

void EnemyPartsLookup::ClearCache() {
    globalCache() = {};
    globalEnemyCache() = {};
}

void EnemyPartsLookup::Init() {
    ClearCache();
    TapeHooks::SetEnemyLookup([](const TapeRigidbody* body) -> ITapeEnemy* { return GetOwnerEnemy(body); });
    TapeHooks::SetOwnerLookup([](const TapeRigidbody* body) -> const engine::Object* { return GetOwner(body); });
}

void EnemyPartsLookup::Start() {
    if (!EnemyController) {
        EnemyController = GetComponentInParent<Enemy>();
        if (EnemyController)
            engine::Log::Warning("EnemyPartsLookup on {0}: EnemyController not set; using the enemy above it ({1})", GetName(),
                                 EnemyController->GetName());
        else
            engine::Log::Error("EnemyPartsLookup on {0}: EnemyController not set and no enemy above it; its bodies count as props",
                               GetName());
    }
    for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>()) {
        uint64_t key = Key(body);
        // try_emplace keeps an entry that is already there, so when two lookups reach the same
        // body the first to start owns it.
        globalCache().try_emplace(key, this);
        globalEnemyCache().try_emplace(key, EnemyController);
    }
}
