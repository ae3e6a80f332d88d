/*
 * Overwrites the object's world rotation every frame, so its parent's turning never accumulates.
 */
#include "props/ViewWheelCar.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

static engine::TypeBuilder<ViewWheelCar> reg_ = engine::TypeBuilder<ViewWheelCar>("ViewWheelCar").Base<engine::Component>();

void ViewWheelCar::Update() {
    engine::Transform& t = GetTransform();
    const glm::vec3 up = t.Parent() ? t.Parent()->Up() : glm::vec3(0, 1, 0);
    const glm::vec3 target = t.Position() + glm::vec3(0.0f, 10.0f, 0.0f);
    // The position cancels out, leaving the direction (0, 10, 0).
    t.SetRotation(engine::Math::LookRotation(target - t.Position(), up));
}
