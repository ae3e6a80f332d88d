// A patch of grass drawn in one instanced draw: blades scattered over Size with random turns and
// sizes from a fixed seed, so a level looks the same every run. One draw holds at most 1023 blades.
// A lower picture quality draws only the first share of them: they are scattered at random, so any
// prefix is an even, thinner patch.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"

namespace engine {
class Mesh;
class Material;
}  // namespace engine

class GrassRenderer : public engine::Component {
public:
    static constexpr int kMaxInstances = 1023;

    std::shared_ptr<engine::Mesh> Mesh;
    std::shared_ptr<engine::Material> Material;
    int32_t Seed = 1;
    glm::vec2 Size{1.0f, 1.0f};  // extent in x and z
    float Density = 10.0f;       // blades per square unit
    glm::vec3 RotationMin{0.0f};
    glm::vec3 RotationMax{0.0f};
    glm::vec3 ScaleMin{1.0f};
    glm::vec3 ScaleMax{1.0f};

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    // Lays the blades out again from the authored values (done when first drawn or asked for:
    // a headless run never draws them, and a level load need not pay for a thousand blades).
    void Generate();
    const std::vector<glm::mat4>& Matrices() const;
    // The world box around every blade.
    const engine::Bounds& WorldBounds() const {
        Matrices();
        return bounds_;
    }
    // How many blades a frame draws at the current decoration density.
    size_t DrawnCount() const;

private:
    std::vector<glm::mat4> matrices_;
    engine::Bounds bounds_;
    bool laidOut_ = false;
};
