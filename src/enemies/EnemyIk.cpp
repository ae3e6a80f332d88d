#include "enemies/EnemyIk.h"

#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"

static engine::TypeBuilder<EnemyIk> reg_ = engine::TypeBuilder<EnemyIk>("EnemyIk").Base<engine::Component>();

void EnemyIk::Start() { animator = GetComponent<engine::Animator>(); }

void EnemyIk::OnAnimatorIK(int) {
    // The animator asks every component of its object; a switched-off look keeps the clip's head.
    if (!Enabled() || !animator) return;
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    animator->SetLookAtWeight(1.0f, 0.0f, 1.0f);
    animator->SetLookAtPosition(cam->GetTransform().Position());
}
