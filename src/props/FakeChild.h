// Makes an object follow another as if it were its child, without being reparented (reparenting
// would hand its life to the other's hierarchy): every frame it takes the pose it had relative to
// `parent` when it was given it. A frozen strip follows the body it froze on this way.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class FakeChild : public engine::Component {
public:
    // Remembers the current pose in `parent`'s space.
    void SetParent(engine::Transform* parent);

    engine::Ref<engine::SceneObject> parent;
    glm::vec3 pos{0.0f};
    glm::vec3 fw{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};

    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
};
