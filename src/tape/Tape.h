// One strip of tape, from the moment the player starts dragging until the strip is gone: sizes the
// strip while the player drags, throws it, tells the touched objects and enemies about each new
// contact, freezes a strip that rests on still scenery, and removes the strip when it is lost,
// dissolved or its anchor is destroyed. The cloth, mesh and joints beside it do the physical work.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "tape/ITapeAttachListener.h"
#include "tape/TapeBody.h"

namespace engine {
class Camera;
class Material;
class ParticleSystem;
class SceneObject;
class Transform;
}  // namespace engine
class TapeCloth;
class TapeClothMesh;
class TapeJoint;

class Tape : public engine::Component {
public:
    // ---- authored on the tape template ----
    bool IsElectric = false;
    float VertexOffset = 0.2f;
    float MaxWidth = 8.0f;
    float Thickness = 0.7f;
    float WaitToFreezeTime = 0.5f;
    float DestroyOnUnVisibleTime = 1.0f;
    uint32_t CollisionMask = 0xFFFFFFFFu;
    float MaxAliveTime = 2.0f;
    float Force = 30.0f;
    engine::Ref<engine::ParticleSystem> lightning;
    // The look used when the shop has no tape skin selected.
    std::shared_ptr<engine::Material> DefaultOverlayMaterial;
    std::shared_ptr<engine::Material> DefaultSkinMaterial;
    std::shared_ptr<engine::Material> DefaultSkinBackMaterial;

    // Serial number of this strip within the level (1 for the first); sets its draw order.
    int32_t total = 0;

    // Width change since the previous SetSize.
    engine::Event<float> OnSizeChanged;
    engine::Event<> OnThrow;
    // Bodies first touched in one physics step, when there are any.
    engine::Event<const std::vector<TapeBodyRef>&> OnBodyAttached;

    bool ReadyToThrow() const { return readyToThrow; }
    bool DestroyOnUnvisible() const { return destroyOnUnvisible; }
    void SetDestroyOnUnvisible(bool v) { destroyOnUnvisible = v; }
    bool IsThrown() const { return isThrown; }
    bool IsSimulated() const;
    // The strip is gone or on its way out (dissolving).
    bool Destroyed() const;
    static bool Destroyed(const engine::Ref<Tape>& tape) { return !tape || tape->Destroyed(); }

    TapeCloth* Cloth() const;
    TapeClothMesh* ClothMesh() const;
    TapeJoint* Joints() const;
    bool FreezePending() const { return pendingFreeze; }
    float UnVisibleTime() const { return unVisibleTime; }

    void SetSize(float sizeX);
    glm::vec3 GetDirection(const engine::Camera& cam) const;
    void MovePosition(const glm::vec3& offset);
    void Throw(const glm::vec3& dir);
    void Boot(int32_t serial) { total = serial; }
    // Dissolves the strip and destroys it a second later; run by the caller on its own object.
    engine::Routine PlayDestroy(glm::vec3 dir);
    void OnAttachedDestroyed(TapeRigidbody* attachedRB);

    void TapeClothOnAttached(const std::vector<TapeBodyRef>& justAttached);
    void OnBodiesConnected(TapeRigidbody* bodyA, TapeRigidbody* bodyB);
    void ProcessFreeze();

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    bool WantsFixedUpdate() const override { return false; }

    // Every listener on `obj` and its active ancestors, nearest first.
    static void FindListeners(engine::SceneObject* obj, std::vector<engine::Ref<engine::Component>>& out);

private:
    engine::Routine FreezeRoutine(engine::Ref<engine::SceneObject> parent);
    void DestroySelf();

    engine::Ref<TapeClothMesh> tapeClothMesh;
    engine::Ref<TapeCloth> tapeCloth;
    engine::Ref<TapeJoint> tapeJoint;
    engine::ScopedConnection clothConnection;
    engine::ScopedConnection jointConnection;
    std::vector<engine::Ref<engine::Component>> processedEnemies;
    bool readyToThrow = false;
    bool destroyOnUnvisible = false;
    float throwTime = 0.0f;
    float unVisibleTime = 0.0f;
    bool isThrown = false;
    bool anyAttached = false;
    float lastHapticValue = 0.0f;
    float lastSizeX = 0.0f;
    bool pendingFreeze = false;
    bool dissolved = false;
    bool snappedAnyObstacle = false;
    // Kept between reports so a report allocates only when these outgrow what they had.
    std::vector<TapeBodyRef> attachedSnapshot;
    std::vector<engine::Ref<engine::Component>> listenerScratch;
};
