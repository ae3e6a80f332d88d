/*
 * Starts a single relative rotation tween in Start and leaves the rest to the tween manager,
 * reaching the coin through a checked Ref.
 */
#include "screens/coins/UiCoin.h"

#include "engine/core/Reflection.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<UiCoin> reg_ =
    engine::TypeBuilder<UiCoin>("UiCoin").Base<engine::Component>().Field("Angle", &UiCoin::Angle).Field("Duration", &UiCoin::Duration);

void UiCoin::Start() {
    engine::TweenSubsystem::Ensure();
    engine::Ref<UiCoin> self(this);
    // The defaults make one full turn about z in 0.2 s, so the coin ends at the rotation it
    // started with.
    engine::TweenManager::Instance()
        .RotateBy([self] { return self ? self->GetTransform().LocalRotation() : glm::quat(1, 0, 0, 0); },
                  [self](glm::quat q) {
                      if (self) self->GetTransform().SetLocalRotation(q);
                  },
                  Angle, Duration, engine::RotateMode::LocalAxisAdd)
        .SetTarget(&GetTransform())
        .SetLink(engine::LinkTo(this));
}
