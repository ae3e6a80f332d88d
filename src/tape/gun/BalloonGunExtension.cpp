/*
 * Launches balloons from a gun in an endless routine: wait, create a balloon at the container, let
 * it inflate there, then detach and throw it roughly where the camera looks. Awake settles the
 * delay before Start checks the fields and starts the routine.
 */
#include "tape/gun/BalloonGunExtension.h"

#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "play/LevelController.h"
#include "props/Inflatable.h"
#include "props/PropFields.h"

namespace Gun {

static engine::TypeBuilder<BalloonGunExtension> reg_ = engine::TypeBuilder<BalloonGunExtension>("BalloonGunExtension")
                                                           .Base<engine::Component>()
                                                           .Field("Balloon", &BalloonGunExtension::Balloon)
                                                           .Field("BalloonContainer", &BalloonGunExtension::BalloonContainer)
                                                           .Field("DelayBetweenSpawns", &BalloonGunExtension::DelayBetweenSpawns);

// Flattens forward to the ground plane and leans it along world X by 0.1 to 0.25, to the negative
// side when sign01 is below 0.5. Forward (0, 0, 1) with 0.7 and 0.5 leans by 0.175 and gives about
// (0.172, 0, 0.985). If the lean cancels forward out, the result is plain X.
glm::vec3 BalloonGunExtension::ThrowDirection(const glm::vec3& forward, float sign01, float lean01) {
    glm::vec3 d(forward.x, 0.0f, forward.z);
    const float s = sign01 < 0.5f ? -1.0f : 1.0f;
    const float r = 0.1f + 0.15f * lean01;
    d.x += s * r;
    const float len = glm::length(d);
    return len > 1e-5f ? d / len : glm::vec3(s, 0.0f, 0.0f);
}

void BalloonGunExtension::Awake() {
    BaseGunExtension::Awake();
    Props::CheckNonNegative(*this, "BalloonGunExtension", "DelayBetweenSpawns", DelayBetweenSpawns, 2.0f);
    // Zero would fill the level with balloons as fast as they inflate; half a second is the least.
    if (DelayBetweenSpawns < 0.5f) DelayBetweenSpawns = 0.5f;
}

void BalloonGunExtension::Start() {
    if (!Balloon) {
        Props::MissingField(*this, "BalloonGunExtension", "Balloon");
        return;
    }
    if (!BalloonContainer) {
        Props::MissingField(*this, "BalloonGunExtension", "BalloonContainer");
        return;
    }
    // A gun shown in the shop launches nothing: only the player's gun in a level does.
    if (!_levelController) return;
    StartRoutine(SpawnRoutine());
}

engine::Routine BalloonGunExtension::SpawnRoutine() {
    cam = engine::Camera::Main();
    for (;;) {
        // The wait starts over after each throw, so balloons are spaced by the delay plus the time
        // of inflating.
        co_await engine::WaitSeconds(DelayBetweenSpawns);
        engine::SceneObject* container = BalloonContainer.Get();
        if (!container) co_return;
        engine::Transform& ct = container->GetTransform();
        engine::SceneObject* b = engine::Instantiate(Balloon, nullptr, ct.Position(), ct.Rotation());
        if (!b) co_return;  // a bad template: logged by the loader, and no point trying again
        b->GetTransform().SetParent(&ct, true);
        // Held as a Ref because the balloon may be destroyed while the routine is suspended in
        // PlayInflate; it is looked up again afterwards, and a lost balloon only skips this round.
        engine::Ref<Inflatable> inflatable(b->GetComponent<Inflatable>());
        if (!inflatable) {
            Props::MissingField(*this, "BalloonGunExtension", "Balloon (an Inflatable on the template)");
            engine::Destroy(b);
            co_return;
        }
        co_await inflatable->PlayInflate();
        Inflatable* balloon = inflatable.Get();
        if (!balloon) continue;
        // Detached before the throw so that it no longer follows the gun.
        balloon->GetTransform().SetParent(nullptr, true);
        const engine::Camera* c = cam ? cam.Get() : engine::Camera::Main();
        const glm::vec3 forward = c ? c->GetTransform().Forward() : GetTransform().Forward();
        balloon->Throw(ThrowDirection(forward, engine::Random::Range(0.0f, 1.0f), engine::Random::Range(0.0f, 1.0f)));
    }
}

}  // namespace Gun
