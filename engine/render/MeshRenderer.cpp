/*
 * Tracks which materials of a renderer are private copies, finds its mesh and tests its world
 * bounds against camera frustums. The flags in owned_ run parallel to Materials: a false slot may
 * be shared with other renderers, so the Get calls clone it before handing it out for editing.
 * Visibility goes from cheap tests (enabled, layer, mesh present) to the frustum test, which needs
 * normalised planes.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"

namespace engine {

static TypeBuilder<MeshFilter> meshFilterType_ = TypeBuilder<MeshFilter>("MeshFilter").Base<Component>().Field("Mesh", &MeshFilter::Mesh);
static TypeBuilder<MeshRenderer> meshRendererType_ = TypeBuilder<MeshRenderer>("MeshRenderer")
                                                         .Base<Component>()
                                                         .Field("Materials", &MeshRenderer::Materials)
                                                         .Field("ShadowCasting", &MeshRenderer::ShadowCasting)
                                                         .Field("ReceiveShadows", &MeshRenderer::ReceiveShadows);

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (Materials.empty()) Materials.resize(1);
    Materials[0] = std::move(m);
    owned_.resize(Materials.size(), false);
    owned_[0] = false;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    Materials = std::move(m);
    owned_.assign(Materials.size(), false);
}

std::shared_ptr<Material> MeshRenderer::GetMaterial() {
    if (Materials.empty() || !Materials[0]) return nullptr;
    // Materials is public and can change length without owned_ knowing, so the flags are brought
    // to the same length before indexing; added slots count as shared.
    owned_.resize(Materials.size(), false);
    if (!owned_[0]) {
        Materials[0] = Materials[0]->Clone();
        owned_[0] = true;
    }
    return Materials[0];
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
    if (Materials.empty()) Materials.resize(1);
    owned_.resize(Materials.size(), false);
    Materials[0] = std::move(m);
    owned_[0] = true;
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::GetMaterials() {
    owned_.resize(Materials.size(), false);
    for (size_t i = 0; i < Materials.size(); ++i) {
        // With slots (A, B, A), i = 0 clones A into slots 0 and 2, i = 1 clones B, and i = 2 is
        // skipped because its flag is already set.
        if (!owned_[i] && Materials[i]) {
            // Two slots sharing one material share one copy too.
            std::shared_ptr<Material> original = Materials[i];
            std::shared_ptr<Material> copy = original->Clone();
            for (size_t j = i; j < Materials.size(); ++j)
                if (!owned_[j] && Materials[j] == original) {
                    Materials[j] = copy;
                    owned_[j] = true;
                }
        }
    }
    return Materials;
}

void MeshRenderer::SetMaterials(std::vector<std::shared_ptr<Material>> m) {
    Materials = std::move(m);
    owned_.assign(Materials.size(), true);
}

std::shared_ptr<Mesh> MeshRenderer::GetMesh() const {
    MeshFilter* f = filter_.Get();
    // The filter is kept after the first successful search; a failed one is repeated on the next
    // call.
    if (!f) {
        f = GetComponent<MeshFilter>();
        filter_ = f;
    }
    return f ? f->Mesh : nullptr;
}

Bounds MeshRenderer::GetBounds() const {
    auto mesh = GetMesh();
    if (!mesh) return Bounds(GetTransform().Position(), glm::vec3(0.0f));
    return mesh->GetBounds().Transformed(GetTransform().LocalToWorld());
}

bool MeshRenderer::IsVisibleFrom(const Camera& cam) const {
    if (!IsActiveAndEnabled() || !cam.IsActiveAndEnabled()) return false;
    // The mask with 31 keeps the shift inside 32 bits; layer 3 tests bit value 8.
    if (!(cam.CullingMask & (1u << (GetSceneObject()->Layer() & 31)))) return false;
    auto mesh = GetMesh();
    if (!mesh || mesh->VertexCount() == 0 || mesh->IndexCount() == 0 || Materials.empty()) return false;
    return Frustum::FromMatrix(cam.ViewProjection()).Intersects(GetBounds());
}

bool MeshRenderer::IsVisible() const {
    for (Camera* c : RenderWorld::Cameras())
        if (IsVisibleFrom(*c)) return true;
    return false;
}

void MeshRenderer::OnEnable() { RenderWorld::Add(RenderWorld::Renderers(), this); }
void MeshRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::Renderers(), this); }
void MeshRenderer::OnDestroy() { RenderWorld::Remove(RenderWorld::Renderers(), this); }

Frustum Frustum::FromMatrix(const glm::mat4& m) {
    Frustum f;
    // glm indexes by column first, so each row is gathered across the four columns.
    glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside when -w <= x <= w in clip space, so row 3 plus or minus another row gives
    // a plane that is non-negative inside.
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    // Dividing by the normal's length turns the plane value into a true distance, which Intersects
    // compares with the box's reach.
    for (auto& p : f.planes) p /= glm::length(glm::vec3(p));
    return f;
}

bool Frustum::Intersects(const Bounds& b) const {
    for (const auto& p : planes) {
        glm::vec3 n(p);
        // r is the box's reach along the normal: extents (1, 2, 3) against normal (0, 1, 0) give
        // 2, so a centre at -1.5 still touches and one at -2.5 is outside.
        float r = glm::dot(b.extents, glm::abs(n));
        if (glm::dot(n, b.center) + p.w < -r) return false;
    }
    return true;
}

}  // namespace engine
