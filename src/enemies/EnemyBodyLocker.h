// Which half of an enemy's body the tape has locked. A taped torso stops swinging and taped legs
// slow the walk to a crawl: the enemy scales its upper and lower animation speeds by the factors
// kept here and stops chasing while the lower half is locked. A break-free (or a boss landing)
// frees both halves again.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"

class EnemyBodyLocker : public engine::Component {
public:
    // Authored: the ragdoll parts of each half. A part listed in both locks both.
    std::vector<engine::Ref<engine::Rigidbody>> UpperRBS;
    std::vector<engine::Ref<engine::Rigidbody>> LowerRBS;

    bool UpperLocked() const { return upperLocked_; }
    bool LowerLocked() const { return lowerLocked_; }
    float UpperSpeed() const { return upperSpeed_; }
    float LowerSpeed() const { return lowerSpeed_; }

    // A tape newly stuck to `body` (a part of this enemy): locks the half it belongs to, once.
    void OnBodyLocked(const engine::Component* body);
    // Frees both halves. A speed tween still running keeps writing until its end.
    void UnlockAll();

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    static bool Contains(const std::vector<engine::Ref<engine::Rigidbody>>& list, const engine::Component* body);
    bool Processed(const engine::Component* body) const;

    bool upperLocked_ = false;
    bool lowerLocked_ = false;
    float upperSpeed_ = 1.0f;
    float lowerSpeed_ = 1.0f;
    // Bodies that caused a lock since the last unlock.
    std::vector<engine::ObjectId> processedBodies;
};
