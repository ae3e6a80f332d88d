/*
 * Turns two door leaves by mirrored angles when the base class reports a completed stage. Awake
 * checks the authored values and subscribes, Start reports missing leaves, and the event starts
 * the tweens.
 */
#include "props/World3Doors.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "props/PropFields.h"
#include "props/PropTweens.h"

static engine::TypeBuilder<World3Doors> reg_ = engine::TypeBuilder<World3Doors>("World3Doors")
                                                   .Base<engine::Component>()
                                                   .Field("left", &World3Doors::left)
                                                   .Field("right", &World3Doors::right)
                                                   .Field("angle", &World3Doors::angle)
                                                   .Field("duration", &World3Doors::duration)
                                                   .Field("delay", &World3Doors::delay)
                                                   .Field("ease", &World3Doors::ease);

void World3Doors::Awake() {
    // The base call makes the subscription; without it the doors would never hear a stage.
    StageCompletedListener::Awake();
    // The last argument of each check matches the field's default in the header.
    Props::CheckFinite(*this, "World3Doors", "angle", angle, 0.0f);
    Props::CheckNonNegative(*this, "World3Doors", "duration", duration, 1.0f);
    Props::CheckNonNegative(*this, "World3Doors", "delay", delay, 0.0f);
    Props::CheckEase(*this, "World3Doors", "ease", ease, engine::EaseType::OutQuad);
}

void World3Doors::Start() {
    if (!left) Props::MissingField(*this, "World3Doors", "left");
    if (!right) Props::MissingField(*this, "World3Doors", "right");
}

void World3Doors::OnLevelStageCompleted(int32_t) {
    if (opened) return;
    // Set before the tweens start, so Opened() is already true during the delay and the swing.
    opened = true;
    // The target is a fixed local rotation, not an offset: an angle of 90 sends the left leaf to
    // (-90, 0, -90) and the right to (-90, 0, 90). A missing leaf is skipped.
    if (engine::SceneObject* l = left.Get())
        Props::LocalRotateTo(*this, l->GetTransform(), engine::Math::Euler({-90.0f, 0.0f, -angle}), duration, ease).SetDelay(delay);
    if (engine::SceneObject* r = right.Get())
        Props::LocalRotateTo(*this, r->GetTransform(), engine::Math::Euler({-90.0f, 0.0f, angle}), duration, ease).SetDelay(delay);
}
