/*
 * Adds a small turn to the local rotation on each update, scaled by the frame time.
 */
#include "props/Rotate.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "props/PropFields.h"

static engine::TypeBuilder<Rotate> reg_ = engine::TypeBuilder<Rotate>("Rotate").Base<engine::Component>().Field("Speed", &Rotate::Speed);

void Rotate::Awake() {
    for (int i = 0; i < 3; ++i) Props::CheckFinite(*this, "Rotate", "Speed", Speed[i], 0.0f);
}

void Rotate::Update() {
    engine::Transform& t = GetTransform();
    // Multiplying on the right turns about the object's own axes; 90 degrees per second over a
    // 0.02 second frame adds 1.8 degrees.
    t.SetLocalRotation(t.LocalRotation() * engine::Math::Euler(Speed * engine::Time::DeltaTime()));
}
