/*
 * Keeps queued draws in two static lists: one entry per draw, and one flat array of matrices that
 * entries address by first index and count. The lists must be cleared together, or the indices
 * would no longer fit.
 */
#include "engine/render/Graphics.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

std::vector<Graphics::Queued>& Graphics::Queue() {
    static std::vector<Queued> q;
    return q;
}
std::vector<glm::mat4>& Graphics::Matrices() {
    static std::vector<glm::mat4> m;
    return m;
}

void Graphics::DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, std::shared_ptr<Material> material, int subMesh, bool castShadows) {
    DrawMeshInstanced(std::move(mesh), subMesh, std::move(material), &matrix, 1, castShadows);
}

void Graphics::DrawMeshInstanced(std::shared_ptr<Mesh> mesh, int subMesh, std::shared_ptr<Material> material, const glm::mat4* matrices,
                                 size_t count, bool castShadows) {
    if (!mesh || !material || !matrices || count == 0 || !Accepting()) return;
    auto& m = Matrices();
    // m.size() is taken before the append, so it is the index of this draw's first matrix: with 5
    // stored, a draw of 3 covers 5 to 7.
    Queued q{std::move(mesh), std::move(material), subMesh, castShadows, m.size(), count, false, Bounds()};
    m.insert(m.end(), matrices, matrices + count);
    Queue().push_back(std::move(q));
}

void Graphics::DrawMeshInstanced(std::shared_ptr<Mesh> mesh, int subMesh, std::shared_ptr<Material> material, const glm::mat4* matrices,
                                 size_t count, const Bounds& worldBounds, bool castShadows) {
    const size_t before = Queue().size();
    DrawMeshInstanced(std::move(mesh), subMesh, std::move(material), matrices, count, castShadows);
    // The inner call may have dropped the draw; back() would then be an older entry or, on an
    // empty queue, undefined.
    if (Queue().size() == before) return;
    Queue().back().hasBounds = true;
    Queue().back().bounds = worldBounds;
}

namespace {
bool g_accepting = false;
}

void Graphics::SetAccepting(bool on) {
    g_accepting = on;
    if (!on) ClearQueue();
}
bool Graphics::Accepting() { return g_accepting; }

void Graphics::ClearQueue() {
    Queue().clear();
    Matrices().clear();
}

}  // namespace engine
