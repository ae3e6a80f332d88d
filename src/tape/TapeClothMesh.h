// Draws one tape strip: a grid mesh with a vertex per cloth node, rebuilt when the node counts
// change and re-posed every frame from the nodes until the cloth freezes. It also owns the strip's
// looks: the skin's overlay while the player draws the strip out, the skin's back and front after
// the throw, and the dissolve material when the strip is torn off.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "tape/TapeMeshGrid.h"

namespace engine {
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace engine
class TapeCloth;

class TapeClothMesh : public engine::Component {
public:
    std::shared_ptr<engine::Material> DissolveMaterial;

    bool IsReady() const { return ready; }
    engine::MeshRenderer* MeshRenderer() const;
    bool IsVisible() const;
    const std::shared_ptr<engine::Mesh>& GetMesh() const { return mesh; }
    glm::ivec2 Size() const { return size; }
    int RenderQueue() const { return renderQueue; }
    // Vertex index of each grid point, [x * rows + y].
    const std::vector<int>& Indices() const { return indices; }

    void SetMaterials(std::shared_ptr<engine::Material> overlayMat, std::shared_ptr<engine::Material> skinMat,
                      std::shared_ptr<engine::Material> skinBackMat, int renderQueue);
    void Generate();
    // Room for strips of up to this many columns and rows, so building the mesh while the strip
    // is pulled out allocates nothing.
    void Reserve(int columns, int rows);
    void OnThrown();
    void Dissolve();
    // Re-poses the mesh from the cloth's nodes and retiles the skin (what each frame does).
    void Repose();

    void Awake() override;
    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }

private:
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Ref<engine::MeshFilter> meshFilter;
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Material> baseMaterial;
    std::shared_ptr<engine::Material> baseBackMaterial;
    // This strip's own back and front, made with the skin so the throw only swaps them in.
    std::vector<std::shared_ptr<engine::Material>> thrownMaterials;
    std::vector<int> indices;
    TapeMeshGrid grid;  // the layout last built, its arrays kept for the next size
    engine::Ref<TapeCloth> tapeCloth;
    bool ready = false;
    glm::vec2 textureScale{1.0f, 1.0f};
    glm::ivec2 size{-1, -1};
    int renderQueue = 0;
};
