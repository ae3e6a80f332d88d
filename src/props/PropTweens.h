// Tweens of a prop's position and rotation that go through its rigid body when it has one (so
// what stands on a moving platform rides along and tape holds on) and through its transform
// otherwise. Every tween dies with the component that started it.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace Props {

engine::Tween MoveTo(engine::Component& owner, engine::Rigidbody* body, const glm::vec3& end, float duration, engine::EaseType ease);
engine::Tween RotateTo(engine::Component& owner, engine::Rigidbody* body, const glm::quat& end, float duration, engine::EaseType ease);
engine::Tween LocalRotateTo(engine::Component& owner, engine::Transform& target, const glm::quat& end, float duration, engine::EaseType ease);

// An authored ease beyond the known curves is a mistake: logged, and the fallback is used.
void CheckEase(const engine::Component& owner, const char* type, const char* field, engine::EaseType& ease, engine::EaseType fallback);

}  // namespace Props
