#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/GpuBackend.h"

namespace engine {

Mesh::~Mesh() { gpu::Release(gpu_); }

void Mesh::SetCoarse(std::shared_ptr<Mesh> coarse) {
    if (coarse.get() == this) coarse.reset();
    coarse_ = std::move(coarse);
    // Remembers the versions as they are now, so call this after the last change to the geometry,
    // recalculated tangents included.
    coarseVertexVersion_ = vertexVersion_;
    coarseIndexVersion_ = indexVersion_;
}

const Mesh* Mesh::Coarse() const {
    if (!coarse_ || coarseVertexVersion_ != vertexVersion_ || coarseIndexVersion_ != indexVersion_) return nullptr;
    return coarse_.get();
}

// Rewriting 40 vertices with 40 others moves only the vertex version; going to 41 moves both. The
// bounds stay as they were until RecalculateBounds or SetTriangles refreshes them.
void Mesh::SetVertices(const glm::vec3* v, size_t n) {
    if (n != vertices_.size()) ++indexVersion_;  // the buffer layout changes size
    vertices_.assign(v, v + n);
    ++vertexVersion_;
}

namespace {
template <class T>
bool CheckLength(const std::vector<T>& a, size_t n, const char* what, const std::string& mesh) {
    // An empty array passes, which is how a caller drops an attribute.
    if (!a.empty() && a.size() != n) {
        Log::Error("Mesh {0}: {1} has {2} entries for {3} vertices; ignored", mesh, what, a.size(), n);
        return false;
    }
    return true;
}
}  // namespace

void Mesh::SetNormals(const std::vector<glm::vec3>& n) {
    if (!CheckLength(n, vertices_.size(), "normals", GetName())) return;
    normals_.assign(n.begin(), n.end());
    ++vertexVersion_;
}
void Mesh::SetTangents(const std::vector<glm::vec4>& t) {
    if (!CheckLength(t, vertices_.size(), "tangents", GetName())) return;
    tangents_.assign(t.begin(), t.end());
    ++vertexVersion_;
}
void Mesh::SetUVs(const std::vector<glm::vec2>& uv) {
    if (!CheckLength(uv, vertices_.size(), "uvs", GetName())) return;
    uvs_.assign(uv.begin(), uv.end());
    ++vertexVersion_;
}
void Mesh::SetColors(const std::vector<glm::vec4>& c) {
    if (!CheckLength(c, vertices_.size(), "colors", GetName())) return;
    colors_.assign(c.begin(), c.end());
    ++vertexVersion_;
}

void Mesh::SetSubMeshCount(int n) {
    n = std::max(n, 0);
    if (static_cast<int>(subMeshes_.size()) == n) return;
    // Shrinking discards the last lists; growing adds empty ones.
    subMeshes_.resize(n);
    ++indexVersion_;
}

void Mesh::SetTriangles(const std::vector<uint32_t>& indices, int subMesh, bool calculateBounds) {
    SetTriangles(indices.data(), indices.size(), subMesh, calculateBounds);
}

void Mesh::SetTriangles(const uint32_t* indices, size_t n, int subMesh, bool calculateBounds) {
    if (subMesh < 0) return;
    // Sub-meshes may be filled in any order: writing number 2 of an empty mesh creates 0 and 1 as
    // empty lists.
    if (subMesh >= SubMeshCount()) SetSubMeshCount(subMesh + 1);
    const uint32_t count = static_cast<uint32_t>(vertices_.size());
    // A trailing partial triangle is cut off: 8 indices become 6.
    size_t usable = n - n % 3;
    for (size_t i = 0; i < usable; ++i) {
        if (indices[i] >= count) {
            Log::Error("Mesh {0}: triangle index {1} is out of range for {2} vertices; sub-mesh {3} left empty", GetName(), indices[i],
                       count, subMesh);
            // One bad index empties the whole sub-mesh, since RecalculateNormals and
            // RecalculateTangents index the vertex array without checking.
            usable = 0;
            break;
        }
    }
    subMeshes_[subMesh].assign(indices, indices + usable);
    ++indexVersion_;
    if (calculateBounds) RecalculateBounds();
}

const std::vector<uint32_t>& Mesh::Triangles(int subMesh) const {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<uint32_t> empty;
    if (subMesh < 0 || subMesh >= SubMeshCount()) return empty;
    return subMeshes_[subMesh];
}

std::vector<uint32_t> Mesh::AllTriangles() const {
    std::vector<uint32_t> out;
    out.reserve(IndexCount());
    for (auto& s : subMeshes_) out.insert(out.end(), s.begin(), s.end());
    return out;
}

// With lists of 6, 3 and 9 indices, sub-mesh 2 starts at 9. A number past the end gives the total
// count.
size_t Mesh::SubMeshStart(int subMesh) const {
    size_t start = 0;
    for (int i = 0; i < subMesh && i < SubMeshCount(); ++i) start += subMeshes_[i].size();
    return start;
}

size_t Mesh::IndexCount() const {
    size_t n = 0;
    for (auto& s : subMeshes_) n += s.size();
    return n;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    uvs_.clear();
    colors_.clear();
    // Only the lists' contents go, so the sub-mesh count survives a Clear.
    for (auto& s : subMeshes_) s.clear();
    bounds_ = Bounds();
    ++vertexVersion_;
    ++indexVersion_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starts from a real vertex, not zero, so the box doesn't stretch to the origin.
    glm::vec3 mn = vertices_[0], mx = vertices_[0];
    for (const auto& v : vertices_) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
    const size_t n = vertices_.size();
    normals_.resize(n);
    std::fill(normals_.begin(), normals_.end(), glm::vec3(0.0f));
    // Area-weighted face normals; a clockwise triangle (seen from its front) faces cross(b-a, c-a).
    for (const auto& sub : subMeshes_) {
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
            // The cross product's length is twice the triangle's area, so large faces weigh more
            // in the sum.
            glm::vec3 f = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            normals_[a] += f;
            normals_[b] += f;
            normals_[c] += f;
        }
    }
    for (auto& v : normals_) {
        float l2 = glm::dot(v, v);
        // Vertices in no triangle, or whose faces cancel out, point up instead of dividing by
        // zero.
        v = l2 > 1e-20f ? v * (1.0f / std::sqrt(l2)) : glm::vec3(0, 1, 0);
    }
    ++vertexVersion_;
}

void Mesh::RecalculateTangents() {
    const size_t n = vertices_.size();
    // Without matching uvs there is no texture direction to follow, and the existing tangents
    // stay.
    if (uvs_.size() != n || n == 0) return;
    if (normals_.size() != n) RecalculateNormals();
    tangents_.resize(n);
    scratch_.resize(n);
    std::fill(tangents_.begin(), tangents_.end(), glm::vec4(0.0f));
    std::fill(scratch_.begin(), scratch_.end(), glm::vec3(0.0f));
    for (const auto& sub : subMeshes_) {
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
            glm::vec3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
            glm::vec2 d1 = uvs_[b] - uvs_[a], d2 = uvs_[c] - uvs_[a];
            float det = d1.x * d2.y - d2.x * d1.y;
            // A triangle with no area in uv space has no solution and adds nothing.
            if (std::abs(det) < 1e-12f) continue;
            float r = 1.0f / det;
            // Solves e1 = t * d1.x + bt * d1.y and the same for e2. With e1 = (1,0,0), d1 =
            // (0.5,0), e2 = (0,1,0), d2 = (0,1), det is 0.5 and t is (2,0,0).
            glm::vec3 t = (e1 * d2.y - e2 * d1.y) * r;
            glm::vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
            for (uint32_t k : {a, b, c}) {
                tangents_[k] += glm::vec4(t, 0.0f);
                scratch_[k] += bt;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3& nn = normals_[i];
        glm::vec3 t = glm::vec3(tangents_[i]);
        t = t - nn * glm::dot(nn, t);  // Gram-Schmidt
        float l2 = glm::dot(t, t);
        if (l2 < 1e-20f) {
            // No usable tangent: take any direction across the normal, from an axis that isn't
            // nearly parallel to it.
            glm::vec3 axis = std::abs(nn.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
            t = glm::normalize(glm::cross(axis, nn));
        } else {
            t *= 1.0f / std::sqrt(l2);
        }
        // The sign makes cross(nn, t) * w point along the summed bitangent, so mirrored uvs get
        // -1.
        float w = glm::dot(glm::cross(nn, t), scratch_[i]) < 0.0f ? -1.0f : 1.0f;
        tangents_[i] = glm::vec4(t, w);
    }
    ++vertexVersion_;
}

}  // namespace engine
