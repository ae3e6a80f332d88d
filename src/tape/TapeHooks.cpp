/*
 * Keeps three replaceable callbacks for the whole program and routes the tape's questions through
 * them. With no callback installed, or a null body, the lookups answer null, while following falls
 * back to a component on the strip itself.
 */
#include "tape/TapeHooks.h"

#include "engine/core/SceneObject.h"
#include "props/FakeChild.h"

namespace {

// A function-local static is built on first use, so a hook can be installed even during static
// initialisation.
TapeHooks::EnemyLookup& EnemyFn() {
    static TapeHooks::EnemyLookup f;
    return f;
}
TapeHooks::OwnerLookup& OwnerFn() {
    static TapeHooks::OwnerLookup f;
    return f;
}
TapeHooks::Follow& FollowFn() {
    static TapeHooks::Follow f;
    return f;
}

}  // namespace

void TapeHooks::SetEnemyLookup(EnemyLookup f) { EnemyFn() = std::move(f); }
void TapeHooks::SetOwnerLookup(OwnerLookup f) { OwnerFn() = std::move(f); }
void TapeHooks::SetFollow(Follow f) { FollowFn() = std::move(f); }

void TapeHooks::Reset() {
    EnemyFn() = nullptr;
    OwnerFn() = nullptr;
    FollowFn() = nullptr;
}

ITapeEnemy* TapeHooks::GetOwnerEnemy(const TapeRigidbody* body) {
    return body && EnemyFn() ? EnemyFn()(body) : nullptr;
}

const engine::Object* TapeHooks::GetOwner(const TapeRigidbody* body) {
    return body && OwnerFn() ? OwnerFn()(body) : nullptr;
}

void TapeHooks::FollowParent(engine::SceneObject* tape, engine::Transform* parent) {
    if (!tape) return;
    if (FollowFn()) {
        FollowFn()(tape, parent);
        return;
    }
    // An existing follower is reused, so a second call changes its parent instead of adding
    // another.
    auto* follow = tape->GetComponent<FakeChild>();
    if (!follow) follow = tape->AddComponent<FakeChild>();
    follow->SetParent(parent);
}
