// Traces a rigid body back to the enemy it belongs to. Each enemy's lookup registers every ragdoll
// body below it on its first frame; the tape asks for every body it touches, and a body no enemy
// registered is a prop or scenery. The maps live for the whole run and are emptied for each level,
// so bodies of a previous level's enemies never resolve.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Enemy;

class EnemyPartsLookup : public engine::Component {
public:
    // Authored: the enemy these parts belong to.
    engine::Ref<Enemy> EnemyController;

    static Enemy* GetOwnerEnemy(const engine::Component* body);
    static EnemyPartsLookup* GetOwner(const engine::Component* body);
    // Forgets every registration (each new level, and at game start).
    static void ClearCache();
    // Game start: empty maps, and the tape's enemy questions answered from them.
    static void Init();

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    // Key: the identity of the body's scene object.
    static uint64_t Key(const engine::Component* body);
    static std::unordered_map<uint64_t, engine::Ref<EnemyPartsLookup>>& globalCache();
    static std::unordered_map<uint64_t, engine::Ref<Enemy>>& globalEnemyCache();
};
