/*
 * Pushes its Rigidbody upward on physics steps, harder once OnTapeConnected has been called, and
 * remembers the tapes attached to it. Awake tints the mesh and looks up the body that the lift and
 * the clean-up rely on. Pop spawns the effect and destroys the object, while OnDestroy passes the
 * loss on to the remembered tapes.
 */
#include "props/Balloon.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "props/PropFields.h"
#include "tape/Tape.h"

static engine::TypeBuilder<Balloon> reg_ = engine::TypeBuilder<Balloon>("Balloon")
                                               .Base<engine::Component>()
                                               .Field("Color", &Balloon::Color)
                                               .Field("UpForce", &Balloon::UpForce)
                                               .Field("ConnectedUpForce", &Balloon::ConnectedUpForce)
                                               .Field("PopFX", &Balloon::PopFX)
                                               .Field("View", &Balloon::View)
                                               .Field("Mesh", &Balloon::Mesh);

void Balloon::Awake() {
    Props::CheckNonNegative(*this, "Balloon", "UpForce", UpForce, 1.0f);
    Props::CheckNonNegative(*this, "Balloon", "ConnectedUpForce", ConnectedUpForce, 1000.0f);
    if (engine::MeshRenderer* m = Mesh.Get())
        if (auto mat = m->GetMaterial()) mat->SetColor(Color);
    body = GetComponent<engine::Rigidbody>();
    if (!body) Props::MissingField(*this, "Balloon", "body (a Rigidbody on its object)");
}

void Balloon::FixedUpdate() {
    engine::Rigidbody* rb = body.Get();
    if (!rb || rb->IsKinematic()) return;
    // Force mode takes mass into account: 1000 on a 50 kg body adds an acceleration of 20 m/s².
    rb->AddForce(glm::vec3(0.0f, tapeConnected ? ConnectedUpForce : UpForce, 0.0f), engine::ForceMode::Force);
}

// Nothing in this class clears the flag again, so the stronger lift stays even if the tape later
// goes.
void Balloon::OnTapeConnected(TapeRigidbody*, Tape*) { tapeConnected = true; }

void Balloon::OnTapeAttached(const std::vector<TapeBodyRef>&, const std::vector<TapeBodyRef>&, Tape* tape) {
    engine::Ref<Tape> ref(tape);
    // Each tape is stored once however often it reports, so OnDestroy notifies it a single time.
    if (tape && std::find(snappedTapes.begin(), snappedTapes.end(), ref) == snappedTapes.end()) snappedTapes.push_back(ref);
}

void Balloon::SetUpForce(float upForce, float upConnectedForce) {
    UpForce = upForce;
    ConnectedUpForce = upConnectedForce;
}

void Balloon::SetEnabled(bool value) {
    engine::Component::SetEnabled(value);
    // Before Awake has run `body` is still unset, so the Rigidbody is looked up directly; a
    // balloon disabled right after creation still becomes kinematic.
    if (engine::Rigidbody* rb = body ? body.Get() : GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(!value);
}

void Balloon::Pop() {
    if (PopFX) {
        engine::SceneObject* v = View.Get();
        const glm::vec3 at = v ? v->GetTransform().Position() : GetTransform().Position();
        engine::Instantiate(PopFX, nullptr, at, glm::quat(1, 0, 0, 0));
    }
    engine::Destroy(GetSceneObject());
}

void Balloon::OnDestroy() {
    // Strips stuck to the balloon cannot hang on to nothing: each lets go of it and goes too.
    engine::Rigidbody* rb = body.Get();
    // Tapes already gone or destroyed are skipped. The body is what a tape is told it has lost, so
    // without one no tape is notified.
    for (const engine::Ref<Tape>& t : snappedTapes)
        if (Tape* tape = t.Get(); tape && !tape->Destroyed() && rb) tape->OnAttachedDestroyed(rb);
    snappedTapes.clear();
    // If only this component is being destroyed, its object goes with it. The pending check avoids
    // a second Destroy when the object's own removal led here.
    if (GetSceneObject() && !GetSceneObject()->IsPendingDestroy()) engine::Destroy(GetSceneObject());
}
