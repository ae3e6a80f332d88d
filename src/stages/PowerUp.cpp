/*
 * Animates a pickup from the rest values that Start records. Update sets the height afresh from
 * the stored rest height, so the bob does not drift, while the spins add up frame by frame.
 * LateUpdate then replaces the rotation when the pickup is to face the camera.
 */
#include "stages/PowerUp.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

static engine::TypeBuilder<PowerUp> reg_ = engine::TypeBuilder<PowerUp>("PowerUp")
                                               .Base<engine::Component>()
                                               .Field("AlwaysFaceCamera", &PowerUp::AlwaysFaceCamera)
                                               .Field("frequency", &PowerUp::frequency)
                                               .Field("amplitude", &PowerUp::amplitude)
                                               .Field("rotationSpeed", &PowerUp::rotationSpeed)
                                               .Field("rotationSpeedX", &PowerUp::rotationSpeedX)
                                               .Field("rotationSpeedZ", &PowerUp::rotationSpeedZ)
                                               .Field("rotationOffsetToZ", &PowerUp::rotationOffsetToZ)
                                               .Field("amplitudeOffsetToZ", &PowerUp::amplitudeOffsetToZ)
                                               .Field("AutoScale", &PowerUp::AutoScale)
                                               .Field("MinDistance", &PowerUp::MinDistance)
                                               .Field("MaxDistance", &PowerUp::MaxDistance)
                                               .Field("MinScale", &PowerUp::MinScale)
                                               .Field("MaxScale", &PowerUp::MaxScale);

void PowerUp::Start() {
    engine::Transform& t = GetTransform();
    _startY = t.LocalPosition().y;
    // World z, unlike the local height above, so pickups under different parents are still phased
    // by where they stand.
    _startZ = t.Position().z;
    t.Rotate({0.0f, rotationOffsetToZ * _startZ, 0.0f});
}

void PowerUp::Update() {
    engine::Transform& t = GetTransform();
    glm::vec3 p = t.LocalPosition();
    // With amplitudeOffsetToZ at 0.1, a pickup at z = 5 runs half a second ahead of one at z = 0.
    float phase = static_cast<float>(engine::Time::TimeSinceStart()) + _startZ * amplitudeOffsetToZ;
    // The frequency is in radians per second: the default 10 gives about 1.6 bobs a second, 0.3
    // above and below rest.
    p.y = _startY + std::sin(frequency * phase) * amplitude;
    t.SetLocalPosition(p);

    float dt = engine::Time::DeltaTime();
    // Zero and negative speeds do not spin.
    if (rotationSpeed > 0) t.Rotate({0.0f, rotationSpeed * dt, 0.0f});
    if (rotationSpeedX > 0) t.Rotate({rotationSpeedX * dt, 0.0f, 0.0f});
    if (rotationSpeedZ > 0) t.Rotate({0.0f, 0.0f, rotationSpeedZ * dt});

    if (AutoScale) {
        if (engine::Camera* cam = engine::Camera::Main()) {
            float d = glm::distance(cam->GetTransform().Position(), t.Position());
            float span = MaxDistance - MinDistance;
            // A degenerate range means the content wants one fixed size, not a division by zero.
            float k = span > 0 ? std::clamp((d - MinDistance) / span, 0.0f, 1.0f) : 0.0f;
            // With the defaults, a distance of 5.5 gives k = 4.5 / 9 = 0.5 and a scale of 3.25.
            // Beyond either limit the scale stays at its end value, and the authored scale is
            // overwritten.
            float s = MinScale + (MaxScale - MinScale) * k;
            t.SetLocalScale(glm::vec3(s));
        }
    }
}

void PowerUp::LateUpdate() {
    if (!AlwaysFaceCamera) return;
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    engine::Transform& t = GetTransform();
    const engine::Transform& ct = cam->GetTransform();
    // Looks along the camera's forward direction instead of at its position, so pickups in a row
    // stay parallel to the screen.
    t.LookAt(t.Position() + ct.Forward(), ct.Up());
}
