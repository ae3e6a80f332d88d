// The tape's calls into the rest of the game that lives outside the tape itself: which enemy owns
// a body (and what to tell it), and how a frozen strip follows the body it froze on. Each has a
// default that keeps tape working on its own: a body with no enemy is a prop, and a frozen strip
// follows its body through a small follower of the tape's own. The parts that own these concepts
// install their answers when they start.
#pragma once
#include <functional>

#include <glm/glm.hpp>

#include "tape/TapeBody.h"

namespace engine {
class Object;
class SceneObject;
class Transform;
}  // namespace engine

// What a strip asks of an enemy it binds. The enemy component implements it.
class ITapeEnemy {
public:
    virtual ~ITapeEnemy() = default;
    // A newly stuck body part of this enemy: lock the half it belongs to.
    virtual void LockBody(TapeRigidbody* body) = 0;
    // One bind by this strip (once per strip and enemy), with the strip's forward direction.
    virtual void Bound(const glm::vec3& forward) = 0;
    // The binding strip also holds a body that is no enemy part (a wall, a prop).
    virtual void OnAttachedToFixedBody() = 0;
    // Death, pushed along `forward`.
    virtual void Kill(const glm::vec3& forward) = 0;
    // An overstretched tape joint does not kill this enemy.
    virtual bool TensionResistance() const = 0;
};

struct TapeHooks {
    // The enemy owning a body part, or null for props and scenery.
    using EnemyLookup = std::function<ITapeEnemy*(const TapeRigidbody*)>;
    // The ragdoll a body part belongs to (any object standing for it), or null.
    using OwnerLookup = std::function<const engine::Object*(const TapeRigidbody*)>;
    // Makes `tape` follow `parent` as if it were its child, from now on.
    using Follow = std::function<void(engine::SceneObject* tape, engine::Transform* parent)>;

    static void SetEnemyLookup(EnemyLookup f);
    static void SetOwnerLookup(OwnerLookup f);
    static void SetFollow(Follow f);
    // Every hook back to its default.
    static void Reset();

    static ITapeEnemy* GetOwnerEnemy(const TapeRigidbody* body);
    static const engine::Object* GetOwner(const TapeRigidbody* body);
    static void FollowParent(engine::SceneObject* tape, engine::Transform* parent);
};
