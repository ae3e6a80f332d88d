/*
 * Turns the referenced model a little each frame, scaled by frame time so the rate doesn't depend
 * on frame rate.
 */
#include "props/ViewWheel.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

static engine::TypeBuilder<ViewWheel> reg_ =
    engine::TypeBuilder<ViewWheel>("ViewWheel").Base<engine::Component>().Field("WheelView", &ViewWheel::WheelView).Field("Speed", &ViewWheel::Speed);

void ViewWheel::Update() {
    engine::SceneObject* w = WheelView.Get();
    // A NaN or infinite speed would spoil the stored rotation for good.
    if (!w || !std::isfinite(Speed)) return;
    engine::Transform& t = w->GetTransform();
    t.SetLocalRotation(t.LocalRotation() * engine::Math::Euler(0.0f, Speed * engine::Time::DeltaTime(), 0.0f));
}
