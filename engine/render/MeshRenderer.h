// Puts a mesh on screen: MeshFilter holds which mesh, MeshRenderer how it looks (one material per
// sub-mesh; extra materials draw the last sub-mesh again, which is how a tape strip's back and
// front are both drawn over its single sub-mesh), whether it casts shadows, and whether a camera
// sees it this frame.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;

class MeshFilter : public Component {
public:
    std::shared_ptr<engine::Mesh> Mesh;

    const std::shared_ptr<engine::Mesh>& SharedMesh() const { return Mesh; }
    void SetSharedMesh(std::shared_ptr<engine::Mesh> m) { Mesh = std::move(m); }
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

enum class ShadowCastingMode : int32_t { Off = 0, On = 1 };

class MeshRenderer : public Component {
public:
    // ---- authored ----
    std::vector<std::shared_ptr<Material>> Materials;  // shared materials, one per sub-mesh
    ShadowCastingMode ShadowCasting = ShadowCastingMode::On;
    bool ReceiveShadows = true;
    // How much of what lies behind it this renderer covers: 1 solid, 0 not drawn. Below 1 its opaque
    // materials are blended over the scene with the see-through ones, so an object can fade out of
    // the way without materials of its own; its shadow stays as it is.
    float Opacity = 1.0f;

    // Shared materials: changing one changes every renderer that uses it.
    std::shared_ptr<Material> SharedMaterial() const { return Materials.empty() ? nullptr : Materials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return Materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);

    // This renderer's own copy of its first material, made on first use (null without materials).
    std::shared_ptr<Material> GetMaterial();
    // Makes `m` the first material and treats it as this renderer's own.
    void SetMaterial(std::shared_ptr<Material> m);
    // Own copies of every material.
    const std::vector<std::shared_ptr<Material>>& GetMaterials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> m);

    bool CastsShadows() const { return ShadowCasting == ShadowCastingMode::On; }
    void SetShadowCasting(bool on) { ShadowCasting = on ? ShadowCastingMode::On : ShadowCastingMode::Off; }

    // World-space box around the mesh; empty at the object's position without a mesh.
    Bounds GetBounds() const;
    std::shared_ptr<engine::Mesh> GetMesh() const;
    // Whether any enabled camera sees this renderer's bounds this frame (works without a window).
    bool IsVisible() const;
    bool IsVisibleFrom(const Camera& cam) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    // Renderer bookkeeping.
    uint64_t visibleFrame = ~0ull;

private:
    std::vector<bool> owned_;
    mutable Ref<MeshFilter> filter_;
};

// Six planes of a view volume; a box is outside when it lies wholly behind one of them.
struct Frustum {
    glm::vec4 planes[6];
    static Frustum FromMatrix(const glm::mat4& viewProjection);
    bool Intersects(const Bounds& b) const;
};

}  // namespace engine
