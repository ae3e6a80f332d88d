// A level's sky and light: a vertical gradient from `Bottom` at the horizon to `Top` overhead and
// the ambient light, applied on the first frame and again whenever the active scene changes (so a
// level loaded after the boot scene shows its own sky).
#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class Material;
class Scene;
}  // namespace engine

class SkySetter : public engine::Component {
public:
    std::shared_ptr<engine::Material> SkyCacheMat;  // on the "Sky" shader; one is made when missing
    glm::vec4 Top{0.33f, 0.58f, 0.92f, 1.0f};
    glm::vec4 Bottom{0.78f, 0.86f, 0.95f, 1.0f};
    glm::vec4 Ambient{0.42f, 0.45f, 0.52f, 1.0f};
    bool Realtime = false;  // kept for authored scenes; no effect

    void Apply();

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    const engine::Scene* appliedFor = nullptr;
};
