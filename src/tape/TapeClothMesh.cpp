/*
 * Turns the cloth's world-space nodes into a drawn mesh and swaps the strip's materials through
 * its life. Awake has to come first, as it fetches the renderer, mesh and cloth the rest relies
 * on. Generate lays out the grid for the cloth's current counts and sets the ready flag, after
 * which LateUpdate moves the vertices until the cloth freezes. SetMaterials prepares the looks
 * that OnThrown later puts in place, and Dissolve replaces whatever is shown by then.
 */
#include "tape/TapeClothMesh.h"

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "tape/TapeCloth.h"

namespace {

static engine::TypeBuilder<TapeClothMesh> reg_ = engine::TypeBuilder<TapeClothMesh>("TapeClothMesh")
                                                     .Base<engine::Component>()
                                                     .Field("DissolveMaterial", &TapeClothMesh::DissolveMaterial);

}  // namespace

// Reuses a renderer and filter already on the object and adds them only where absent. The mesh is
// created here, so each strip deforms its own.
void TapeClothMesh::Awake() {
    engine::SceneObject* obj = GetSceneObject();
    auto* renderer = obj->GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = obj->AddComponent<engine::MeshRenderer>();
    auto* filter = obj->GetComponent<engine::MeshFilter>();
    if (!filter) filter = obj->AddComponent<engine::MeshFilter>();
    meshRenderer = renderer;
    meshFilter = filter;
    mesh = std::make_shared<engine::Mesh>();
    filter->SetSharedMesh(mesh);
    renderer->SetShadowCasting(false);
    tapeCloth = GetComponent<TapeCloth>();
}

engine::MeshRenderer* TapeClothMesh::MeshRenderer() const { return meshRenderer.Get(); }

// False until Generate has built a grid, whatever the renderer reports.
bool TapeClothMesh::IsVisible() const {
    engine::MeshRenderer* r = meshRenderer.Get();
    return ready && r && r->IsVisible();
}

// The front and back are stored before the renderer check, but without a renderer no copies are
// made and the texture scale stays as it was.
void TapeClothMesh::SetMaterials(std::shared_ptr<engine::Material> overlayMat, std::shared_ptr<engine::Material> skinMat,
                                 std::shared_ptr<engine::Material> skinBackMat, int queue) {
    renderQueue = queue;
    baseMaterial = std::move(skinMat);
    baseBackMaterial = std::move(skinBackMat);
    engine::MeshRenderer* r = meshRenderer.Get();
    if (!r) return;
    if (!overlayMat) {
        engine::Log::Error("Tape skin has no overlay material; the strip is drawn with its front material while dragged");
        overlayMat = baseMaterial;
    }
    // The strip retiles its materials every frame, so it works on its own copies from the start;
    // each copy holds its tiling already, so retiling only changes a value.
    auto ownCopy = [](const std::shared_ptr<engine::Material>& m) {
        std::shared_ptr<engine::Material> copy = m->Clone();
        copy->SetMainTextureScale(copy->MainTextureScale());
        return copy;
    };
    r->SetMaterials({overlayMat ? ownCopy(overlayMat) : nullptr});
    // Drops copies left from an earlier skin. The list ends up with either no entries or two, back
    // first, and OnThrown tells the cases apart by that size.
    thrownMaterials.clear();
    if (baseMaterial && baseBackMaterial) {
        thrownMaterials.push_back(ownCopy(baseBackMaterial));
        thrownMaterials.push_back(baseBackMaterial == baseMaterial ? thrownMaterials[0] : ownCopy(baseMaterial));
    }
    textureScale = overlayMat ? overlayMat->MainTextureScale() : glm::vec2(1.0f);
    // Repose divides the column count by this value, so zero cannot be kept.
    if (textureScale.x == 0.0f) {
        engine::Log::Error("Tape overlay material has a main texture scale of 0 along the strip; using 1");
        textureScale.x = 1.0f;
    }
}

// Does nothing when the counts match the last build, so it can be called repeatedly while the
// strip grows. Below two columns or rows there is no quad to draw, and the previous mesh is left
// as it is.
void TapeClothMesh::Generate() {
    TapeCloth* cloth = tapeCloth.Get();
    if (!cloth || !mesh) return;
    const glm::ivec2 counts(cloth->SizeX(), cloth->SizeY());
    if (counts == size) return;
    size = counts;
    if (counts.x <= 1 || counts.y <= 1) return;
    TapeMeshGrid& g = grid;  // rebuilt in place: a strip grows column by column while it is pulled out
    g.Fill(counts.x, counts.y, cloth->NodeOffset);
    // Repose needs the grid-point-to-vertex map every frame, so it is kept apart from the grid.
    indices = g.indices;
    mesh->Clear();
    mesh->SetVertices(g.vertices);
    mesh->SetTriangles(g.triangles, 0, true);
    mesh->SetUVs(g.uvs);
    mesh->SetTangents(g.tangents);
    mesh->RecalculateNormals();
    ready = true;
}

void TapeClothMesh::Reserve(int columns, int rows) {
    if (!mesh || columns < 2 || rows < 2) return;
    // The largest strip built once and cleared: the grid's and the mesh's arrays keep its room.
    grid.Fill(columns, rows, 1.0f);
    indices.reserve(grid.indices.size());
    mesh->SetVertices(grid.vertices);
    mesh->SetTriangles(grid.triangles, 0, false);
    mesh->SetUVs(grid.uvs);
    mesh->SetTangents(grid.tangents);
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    mesh->Clear();
    // Counts no cloth can have, so the next Generate builds even at the reserved size. Clearing
    // the ready flag keeps Repose off the emptied mesh until then.
    size = glm::ivec2(-1, -1);
    ready = false;
}

// Once the cloth is frozen the vertices keep their last local pose, so the strip moves rigidly
// with its transform.
void TapeClothMesh::LateUpdate() {
    TapeCloth* cloth = tapeCloth.Get();
    if (!ready || !cloth || cloth->IsFreezed()) return;
    Repose();
}

void TapeClothMesh::Repose() {
    TapeCloth* cloth = tapeCloth.Get();
    if (!ready || !cloth || !mesh) return;
    // The mesh was built for the current counts; a cloth regenerated to other counts without a
    // mesh rebuild would read past its grid.
    if (cloth->SizeX() != size.x || cloth->SizeY() != size.y) return;
    std::vector<glm::vec3>& verts = mesh->EditVertices();
    // Nodes are in world space and vertices in the strip's local space, so the matrix is taken
    // anew for each pose.
    const glm::mat4 toLocal = GetTransform().WorldToLocal();
    const int rows = size.y;
    // Nodes run column after column: with 4 rows, column 2 and row 3 give entry 11 of the map,
    // which names the vertex to write.
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < rows; ++y)
            verts[static_cast<size_t>(indices[static_cast<size_t>(x * rows + y)])] =
                glm::vec3(toLocal * glm::vec4(cloth->Grid(x, y).position, 1.0f));
    mesh->MarkVerticesChanged();
    // Shading needs normals and tangents; a headless run draws nothing, so it skips them.
    const engine::App* app = engine::App::Current();
    if (!app || !app->Config().headless) {
        mesh->RecalculateNormals();
        mesh->RecalculateTangents();
    }
    // Done in headless runs too, since Dissolve takes its centre from these bounds.
    mesh->RecalculateBounds();

    engine::MeshRenderer* r = meshRenderer.Get();
    if (!r) return;
    const auto& mats = r->GetMaterials();
    // The tiling grows with the strip so the pattern keeps its size along it: 40 columns at a
    // scale of 8 give 5 repeats, 80 give 10.
    const float tiles = static_cast<float>(cloth->SizeX()) / textureScale.x;
    for (size_t i = 0; i < mats.size() && i < 2; ++i) {
        if (!mats[i]) continue;
        glm::vec2 s = mats[i]->MainTextureScale();
        // Only the value along the strip changes; the one across it is kept, and an unchanged
        // tiling is not written again.
        if (s.x != tiles) mats[i]->SetMainTextureScale({tiles, s.y});
    }
}

void TapeClothMesh::OnThrown() {
    engine::MeshRenderer* r = meshRenderer.Get();
    if (!r) return;
    if (!baseMaterial || !baseBackMaterial) {
        engine::Log::Error("Tape skin lacks its front or back material; the strip keeps its current look");
        return;
    }
    // The prepared copies are handed over once. Later calls find the list empty and use the shared
    // skin materials instead.
    if (thrownMaterials.size() == 2) {
        r->SetMaterials(std::move(thrownMaterials));
        thrownMaterials.clear();
    } else {
        r->SetSharedMaterials({baseBackMaterial, baseMaterial});
    }
    const auto& mats = r->GetMaterials();
    // Slot 0 holds the back and slot 1 the front. A skin queue of 5 gives 3005 and 3205.
    mats[0]->SetRenderQueue(renderQueue + 3000);
    mats[1]->SetRenderQueue(renderQueue + 3200);
}

void TapeClothMesh::Dissolve() {
    engine::MeshRenderer* r = meshRenderer.Get();
    if (!r || !mesh) return;
    // Templates that author no dissolve look get the built-in one.
    if (!DissolveMaterial) DissolveMaterial = std::make_shared<engine::Material>("Dissolve");
    std::shared_ptr<engine::Material> current = r->SharedMaterial();
    // The bounds are in local space, so their centre is converted to a world position for the
    // shader.
    const glm::vec3 p = GetTransform().TransformPoint(mesh->GetBounds().center);
    // The position and start time belong to this strip alone, so they are set on a clone and the
    // template material stays unchanged.
    std::shared_ptr<engine::Material> d = DissolveMaterial->Clone();
    if (current) {
        d->SetMainTexture(current->MainTexture());
        d->SetColor(current->Color());
    }
    d->SetVector("_DisolvePos", glm::vec4(p, 0.0f));
    d->ResetCreatedTime();
    r->SetMaterials({d, d});
}
