// A developer view of every strip's cloth: constraints as lines and nodes as small spheres, so a
// strip that wraps badly or sticks where it should not can be seen for what its nodes do. Lines are
// grey on a frozen strip, otherwise green, blue, cyan and magenta in turn by node; spheres are grey
// when frozen, red when stuck, green when free. Toggled by F3 (or T) when developer keys are on.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine
class TapeCloth;

class TapeDebugView : public engine::Component {
public:
    bool Visible = false;
    float LineWidth = 0.02f;
    static constexpr float kNodeRadius = 0.05f;

    struct Segment {
        glm::vec3 a, b;
        glm::vec4 color;
    };
    struct Dot {
        glm::vec3 position;
        glm::vec4 color;
    };
    // Appends the cloth's constraints and nodes with the colours of their state.
    static void Collect(const TapeCloth& cloth, std::vector<Segment>& segments, std::vector<Dot>& dots);

    static const glm::vec4 kFrozen, kStuck, kFree;
    static const glm::vec4 kCycle[4];

    const std::vector<Segment>& Segments() const { return segments; }
    const std::vector<Dot>& Dots() const { return dots; }

    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }

private:
    void Draw();

    std::vector<Segment> segments;
    std::vector<Dot> dots;
    std::shared_ptr<engine::Mesh> lineMesh;
    std::shared_ptr<engine::Mesh> sphereMesh;
    std::shared_ptr<engine::Material> lineMaterial;
    std::shared_ptr<engine::Material> dotMaterials[3];
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec4> colors;
    std::vector<uint32_t> indices;
    std::vector<glm::mat4> matrices;
};
