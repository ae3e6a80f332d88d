// A camera-facing ribbon through a list of points: ropes hanging in levels, aiming guides and
// debug lines.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class LineRenderer : public Component {
public:
    std::vector<glm::vec3> Positions;
    bool UseWorldSpace = true;
    bool Loop = false;
    float StartWidth = 0.1f;
    float EndWidth = 0.1f;
    glm::vec4 StartColor{1, 1, 1, 1};
    glm::vec4 EndColor{1, 1, 1, 1};
    std::shared_ptr<engine::Material> Material;  // null: plain vertex colours
    bool CastShadows = false;

    int PositionCount() const { return static_cast<int>(Positions.size()); }
    void SetPositionCount(int n) { Positions.resize(n > 0 ? n : 0); }
    void SetPosition(int i, const glm::vec3& p) { if (i >= 0 && i < PositionCount()) Positions[i] = p; }
    glm::vec3 GetPosition(int i) const { return i >= 0 && i < PositionCount() ? Positions[i] : glm::vec3(0.0f); }
    void SetPositions(const std::vector<glm::vec3>& p) { Positions.assign(p.begin(), p.end()); }

    // Ribbon in world space facing the camera at `eye`; null with fewer than two points.
    engine::Mesh* BuildMesh(const glm::vec3& eye);
    std::shared_ptr<engine::Material> DrawMaterial() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    std::shared_ptr<engine::Mesh> mesh_;
    std::vector<uint32_t> indices_;
};

}  // namespace engine
