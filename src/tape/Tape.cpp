/*
 * Owns the life of one tape strip and links its cloth, mesh and joint siblings. SetSize rebuilds
 * the strip while it is pulled, and Throw detaches it and starts the flight. The cloth then
 * reports touched bodies to TapeClothOnAttached, which informs listeners, binds enemies and pushes
 * other bodies, while the joint reports pairs to OnBodiesConnected. Update removes strips that hit
 * nothing or stay out of view, and freezes those that have come to rest. Every removal ends in
 * DestroySelf, for PlayDestroy after a dissolve.
 */
#include "tape/Tape.h"

#include <algorithm>

#include "core/kernel/DVR.h"
#include "core/kernel/HyperCore.h"
#include "core/utils/FloatEx.h"
#include "economy/controllers/ShopController.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tape/TapeCloth.h"
#include "tape/TapeClothMesh.h"
#include "tape/TapeHooks.h"
#include "tape/TapeJoint.h"

namespace {

static engine::TypeBuilder<Tape> reg_ = engine::TypeBuilder<Tape>("Tape")
                                            .Base<engine::Component>()
                                            .Field("IsElectric", &Tape::IsElectric)
                                            .Field("VertexOffset", &Tape::VertexOffset)
                                            .Field("MaxWidth", &Tape::MaxWidth)
                                            .Field("Thickness", &Tape::Thickness)
                                            .Field("WaitToFreezeTime", &Tape::WaitToFreezeTime)
                                            .Field("DestroyOnUnVisibleTime", &Tape::DestroyOnUnVisibleTime)
                                            .Field("CollisionMask", &Tape::CollisionMask)
                                            .Field("MaxAliveTime", &Tape::MaxAliveTime)
                                            .Field("Force", &Tape::Force)
                                            .Field("lightning", &Tape::lightning)
                                            .Field("DefaultOverlayMaterial", &Tape::DefaultOverlayMaterial)
                                            .Field("DefaultSkinMaterial", &Tape::DefaultSkinMaterial)
                                            .Field("DefaultSkinBackMaterial", &Tape::DefaultSkinBackMaterial)
                                            .Field("total", &Tape::total);

float Now() { return static_cast<float>(engine::Time::TimeSinceLevelLoad()); }

}  // namespace

TapeCloth* Tape::Cloth() const { return tapeCloth.Get(); }
TapeClothMesh* Tape::ClothMesh() const { return tapeClothMesh.Get(); }
TapeJoint* Tape::Joints() const { return tapeJoint.Get(); }

bool Tape::IsSimulated() const {
    TapeCloth* c = Cloth();
    return isThrown && c && !c->IsFreezed();
}

// Also true while the strip is dissolving, although its object still exists then.
bool Tape::Destroyed() const {
    return IsDestroyed() || !GetSceneObject() || GetSceneObject()->IsPendingDestroy() || dissolved;
}

void Tape::Awake() {
    tapeJoint = GetComponent<TapeJoint>();
    tapeClothMesh = GetComponent<TapeClothMesh>();
    tapeCloth = GetComponent<TapeCloth>();
    if (!tapeCloth || !tapeClothMesh || !tapeJoint)
        engine::Log::Error("Tape {0} lacks a sibling TapeCloth, TapeClothMesh or TapeJoint; it will not work fully", GetName());
    if (TapeJoint* j = Joints())
        jointConnection = j->OnConnected.Subscribe([this](TapeRigidbody* a, TapeRigidbody* b) { OnBodiesConnected(a, b); });
    if (TapeCloth* c = Cloth()) {
        clothConnection = c->OnAttached.Subscribe([this](const std::vector<TapeBodyRef>& b) { TapeClothOnAttached(b); });
        c->CollisionMask = CollisionMask;
        c->ThrowSpeed = static_cast<float>(Kernel::DVR::TAPE_SPEED);
    }
    // Replaces the authored Thickness, and has to come before the row count below is worked out
    // from it.
    Thickness = static_cast<float>(Kernel::DVR::TAPE_WIDTH);
    // Written as a negation so that NaN is caught as well. The spacing is a divisor below, so it
    // must be positive.
    if (!(VertexOffset > 0.0f)) {
        engine::Log::Error("Tape {0} has a VertexOffset of {1}; using 0.2", GetName(), VertexOffset);
        VertexOffset = 0.2f;
    }
    // Keeps VertexOffset <= MaxWidth, which the std::clamp in SetSize requires.
    if (MaxWidth < VertexOffset) {
        engine::Log::Error("Tape {0} has a MaxWidth below its VertexOffset; using the spacing", GetName());
        MaxWidth = VertexOffset;
    }
    if (TapeCloth* c = Cloth()) {
        const float thickness = Thickness > 0.0f ? Thickness : VertexOffset;
        // Room for the widest strip, so pulling it out need not grow the buffers. A width of 2 at
        // a spacing of 0.5 has 4 gaps and so 5 columns; a thickness of 0.4 rounds up to 1 row,
        // which makes 5 points.
        const int columns = static_cast<int>(std::ceil(MaxWidth / VertexOffset)) + 1;
        const int rows = std::max(1, static_cast<int>(std::ceil(thickness / VertexOffset)));
        c->Reserve(columns * rows);
        if (TapeJoint* j = Joints()) j->Reserve(columns * rows);
        if (TapeClothMesh* m = ClothMesh()) m->Reserve(columns, rows);
    }
    // A strip touches a handful of bodies; the lists its contact reports fill keep their room.
    attachedSnapshot.reserve(16);
    processedEnemies.reserve(8);
    listenerScratch.reserve(8);
}

void Tape::Start() {
    TapeClothMesh* mesh = ClothMesh();
    if (!mesh) return;
    std::shared_ptr<engine::Material> overlay = DefaultOverlayMaterial, skin = DefaultSkinMaterial, back = DefaultSkinBackMaterial;
    auto* shop = engine::FindObjectOfType<Controllers::ShopController>();
    // A shop without a model is treated like no shop: the strip keeps its default materials.
    if (auto item = shop && shop->Model ? shop->GetSelectedTape() : nullptr) {
        // A skin is taken whole or not at all, so its materials are never mixed with the default
        // ones.
        if (item->SkinOverlayMaterial && item->SkinMaterial && item->SkinBackMaterial) {
            overlay = item->SkinOverlayMaterial;
            skin = item->SkinMaterial;
            back = item->SkinBackMaterial;
        } else {
            engine::Log::Error("Tape skin {0} lacks one of its three strip materials; the default skin is used", item->GetName());
        }
    }
    // A template without a default skin still draws: plain tape in the built-in tape shader.
    if (!skin) skin = std::make_shared<engine::Material>("Tape");
    if (!back) back = skin;
    if (!overlay) overlay = skin;
    mesh->SetMaterials(overlay, skin, back, total + 1);
}

void Tape::SetSize(float sizeX) {
    // Below half a spacing the strip is not rebuilt and is not ready to throw. With a spacing of
    // 0.2, a pull of 0.08 is too short, while 0.12 is raised to 0.2 and makes a strip.
    if (sizeX >= VertexOffset * 0.5f) {
        sizeX = std::clamp(sizeX, VertexOffset, MaxWidth);
        readyToThrow = true;
        // A thickness below one spacing still makes one row; a non-positive one would make none.
        const float thickness = Thickness > 0.0f ? Thickness : VertexOffset;
        if (TapeCloth* c = Cloth()) c->Generate({sizeX, thickness}, VertexOffset);
        if (TapeClothMesh* m = ClothMesh()) m->Generate();
    } else {
        readyToThrow = false;
    }
    const float f = Utils::FloatEx::RoundTo(sizeX / MaxWidth, 0.1f);
    // Vibrates only when the rounded share of the full width changes, not on every call during a
    // drag; from 0.8 on the impact is stronger.
    if (f != lastHapticValue) {
        Kernel::HyperCore::Vibrate(f < 0.8f ? Kernel::HapticTypes::LightImpact : Kernel::HapticTypes::MediumImpact);
        lastHapticValue = f;
    }
    // Listeners get the change in clamped size. With a MaxWidth of 1, going from 0.9 to 1.4 raises
    // 0.1, and pulling on to 1.6 raises 0.
    OnSizeChanged.Raise(sizeX - lastSizeX);
    lastSizeX = sizeX;
}

glm::vec3 Tape::GetDirection(const engine::Camera& cam) const {
    const int sizeX = Cloth() ? Cloth()->SizeX() : 0;
    // The local middle of a row that starts at the origin: 5 points spaced 0.2 apart span 0.8, so
    // x = 0.2 * 2.5 - 0.1 = 0.4. The result is the direction of the camera ray through that point
    // on the screen.
    const glm::vec3 middle(VertexOffset * (static_cast<float>(sizeX) * 0.5f) - VertexOffset * 0.5f, 0.0f, 0.0f);
    const glm::vec3 screen = cam.WorldToScreenPoint(GetTransform().TransformPoint(middle));
    return cam.ScreenPointToRay(screen).direction;
}

void Tape::MovePosition(const glm::vec3& offset) {
    if (TapeCloth* c = Cloth()) c->MovePosition(offset);
}

void Tape::Throw(const glm::vec3& dir) {
    // A strip flies once; a second call must not restart throwTime or raise OnThrow again.
    if (isThrown) return;
    // Detached before it flies, so that it stops following whatever carried it.
    GetTransform().SetParent(nullptr, true);
    isThrown = true;
    if (TapeCloth* c = Cloth()) c->Throw(dir);
    if (TapeClothMesh* m = ClothMesh()) m->OnThrown();
    throwTime = Now();
    OnThrow.Raise();
}

// Fills out with the nearest object's listeners first, then those of its ancestors. An inactive
// object is passed over, but the climb goes on, since its parents may be active.
void Tape::FindListeners(engine::SceneObject* obj, std::vector<engine::Ref<engine::Component>>& out) {
    out.clear();
    for (engine::Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent()) {
        engine::SceneObject* o = t->GetSceneObject();
        if (!o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components())
            if (!c->IsDestroyed() && engine::ComponentCast<ITapeAttachListener>(c.get())) out.emplace_back(c.get());
    }
}

void Tape::TapeClothOnAttached(const std::vector<TapeBodyRef>& justAttached) {
    // Ends the MaxAliveTime limit for good: from here on the strip is no longer a miss.
    anyAttached = true;
    TapeCloth* cloth = Cloth();
    if (!cloth) return;

    // A copy, because a listener may make the strip let go of its bodies, which would change the
    // cloth's own list in the middle of the loop.
    attachedSnapshot.assign(cloth->AllAttachedBodies.begin(), cloth->AllAttachedBodies.end());
    for (const TapeBodyRef& body : attachedSnapshot) {
        TapeRigidbody* rb = body.Get();
        if (!rb) continue;
        // OnBodiesConnected refills the same scratch list, so one report has to finish before the
        // other begins. The handles let the loop skip a listener that an earlier one destroyed.
        FindListeners(rb->GetSceneObject(), listenerScratch);
        for (const auto& l : listenerScratch)
            if (auto* listener = engine::ComponentCast<ITapeAttachListener>(l.Get())) listener->OnTapeAttached(attachedSnapshot, justAttached, this);
    }

    const glm::vec3 f = GetTransform().Forward();
    for (const TapeBodyRef& body : justAttached) {
        TapeRigidbody* rb = body.Get();
        if (!rb) continue;
        if (ITapeEnemy* enemy = TapeHooks::GetOwnerEnemy(rb)) {
            enemy->LockBody(rb);
            auto* asComponent = dynamic_cast<engine::Component*>(enemy);
            engine::Ref<engine::Component> ref(asComponent);
            // Each touched body is locked, but its owner is bound once per strip: touching an arm
            // and a leg of one enemy gives two LockBody calls and one Bound.
            if (std::find(processedEnemies.begin(), processedEnemies.end(), ref) == processedEnemies.end()) {
                enemy->Bound(f);
                processedEnemies.push_back(ref);
            }
        } else {
            // Pushes along the strip's horizontal heading with a lift of 0.4 of the force: heading
            // (0, 0, 1) with Force 10 gives (0, 4, 10).
            rb->AddForce(glm::vec3(f.x * Force, Force * 0.4f, f.z * Force), engine::ForceMode::Impulse);
            snappedAnyObstacle = true;
        }
    }

    // Checked after the loop, so it does not matter whether the enemy or the obstacle was touched
    // first, in this report or an earlier one. Enemies already told are told again on each later
    // report.
    if (snappedAnyObstacle)
        for (const auto& e : processedEnemies)
            if (auto* enemy = dynamic_cast<ITapeEnemy*>(e.Get())) enemy->OnAttachedToFixedBody();

    if (!justAttached.empty()) OnBodyAttached.Raise(justAttached);
}

void Tape::OnBodiesConnected(TapeRigidbody* bodyA, TapeRigidbody* bodyB) {
    if (!bodyA || !bodyB) return;
    // The first side's listeners may destroy either body, so both are held by handle and checked
    // before the second side is told.
    engine::Ref<TapeRigidbody> a(bodyA), b(bodyB);
    FindListeners(bodyA->GetSceneObject(), listenerScratch);
    for (const auto& l : listenerScratch)
        if (auto* listener = dynamic_cast<ITapeAttachListener*>(l.Get())) listener->OnTapeConnected(bodyB, this);
    if (!a || !b) return;
    FindListeners(bodyB->GetSceneObject(), listenerScratch);
    for (const auto& l : listenerScratch)
        if (auto* listener = dynamic_cast<ITapeAttachListener*>(l.Get())) listener->OnTapeConnected(bodyA, this);
}

void Tape::Update() {
    const float dt = engine::Time::DeltaTime();
    if (destroyOnUnvisible) {
        unVisibleTime += dt;
        // Any visible frame resets the count, so only an unbroken time out of view removes the
        // strip. A missing mesh counts as out of view.
        if (TapeClothMesh* m = ClothMesh(); m && m->IsVisible()) unVisibleTime = 0.0f;
        if (unVisibleTime > DestroyOnUnVisibleTime) {
            DestroySelf();
            return;
        }
    }
    if (isThrown && !anyAttached && Now() - throwTime > MaxAliveTime) {
        DestroySelf();
        return;
    }
    ProcessFreeze();
}

// Freezes a thrown strip that has settled and holds no enemy. It must hang on a single body, which
// it can then follow, or on kinematic bodies only; two loose crates keep it simulated, as they may
// still move apart.
void Tape::ProcessFreeze() {
    TapeCloth* cloth = Cloth();
    if (pendingFreeze || !cloth || cloth->IsFreezed() || !isThrown || cloth->AllAttachedBodies.empty()) return;
    bool allKinematic = true;
    for (const TapeBodyRef& body : cloth->AllAttachedBodies) {
        TapeRigidbody* rb = body.Get();
        if (!rb) return;  // about to be reported gone; decide next frame
        if (TapeHooks::GetOwnerEnemy(rb)) return;
        // An object tagged DynamicObstacle counts as moving even if its body is kinematic.
        if (!rb->IsKinematic() || rb->GetSceneObject()->CompareTag("DynamicObstacle")) allKinematic = false;
    }
    if (!(cloth->AverageSpeed() < 0.01f)) return;
    if (cloth->AllAttachedBodies.size() == 1 || allKinematic) {
        // Cannot be null: the list is not empty, and the loop above returned on any body that is
        // gone.
        TapeRigidbody* first = cloth->AllAttachedBodies.front().Get();
        StartRoutine(FreezeRoutine(engine::Ref<engine::SceneObject>(first->GetSceneObject())));
    }
}

engine::Routine Tape::FreezeRoutine(engine::Ref<engine::SceneObject> parent) {
    // Stops ProcessFreeze from starting a second routine in the frames during the wait.
    pendingFreeze = true;
    co_await engine::WaitSeconds(WaitToFreezeTime);
    // The routine ends with this component, so `this` is alive here.
    if (TapeCloth* c = Cloth()) c->Freeze();
    // If the body was destroyed during the wait, the strip is frozen but follows nothing.
    if (engine::SceneObject* p = parent.Get()) TapeHooks::FollowParent(GetSceneObject(), &p->GetTransform());
}

engine::Routine Tape::PlayDestroy(glm::vec3 dir) {
    // This routine runs on the caller's object and may outlive the strip: after the wait only the
    // handle is trusted.
    engine::Ref<Tape> self(this);
    if (Destroyed()) co_return;
    // Makes Destroyed() true at once, so a repeated call returns above instead of dissolving the
    // strip twice.
    dissolved = true;
    if (TapeCloth* c = Cloth()) {
        // Switched off before letting go, or the strip could stick again to the bodies it is just
        // leaving.
        c->AttachEnabled = false;
        c->UnAttachAll();
        c->ApplyForce(dir * 0.1f);
    }
    if (TapeClothMesh* m = ClothMesh()) m->Dissolve();
    co_await engine::WaitSeconds(1.0f);
    if (Tape* t = self.Get()) t->DestroySelf();
}

void Tape::OnAttachedDestroyed(TapeRigidbody* attachedRB) {
    // Cloth and joint drop the body before the strip itself is destroyed, so neither keeps hold of
    // it until then.
    if (TapeCloth* c = Cloth()) c->OnAttachedDestroyed(attachedRB);
    if (TapeJoint* j = Joints()) j->OnAttachedDestroyed(attachedRB);
    DestroySelf();
}

void Tape::DestroySelf() {
    // Does not test Destroyed(), because that is already true for a dissolving strip, and
    // PlayDestroy relies on this call to remove it.
    if (IsDestroyed() || !GetSceneObject() || GetSceneObject()->IsPendingDestroy()) return;
    engine::Destroy(GetSceneObject());
}

void Tape::LateUpdate() {
    if (!IsElectric) return;
    TapeClothMesh* mesh = ClothMesh();
    engine::ParticleSystem* fx = lightning.Get();
    // Waits for a finished mesh, so the lightning is not switched on before it has a surface to
    // emit from.
    if (!mesh || !mesh->IsReady() || !fx) return;
    if (!fx->GetSceneObject()->ActiveSelf()) fx->GetSceneObject()->SetActive(true);
    fx->Shape = engine::ParticleShape::MeshRenderer;
    fx->ShapeMeshRenderer = mesh->MeshRenderer();
}
