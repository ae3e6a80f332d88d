// Keeps a frozen strip glued to the body it froze on: every frame the strip takes the pose it had
// relative to that body when it froze, as if it were the body's child, without being reparented
// (reparenting would hand the strip's life to the body's hierarchy).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class TapeFollowParent : public engine::Component {
public:
    // Remembers the current pose in `parent`'s space.
    void SetParent(engine::Transform* parent);

    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }

private:
    engine::Ref<engine::SceneObject> parent;
    glm::vec3 pos{0.0f};
    glm::vec3 fw{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};
