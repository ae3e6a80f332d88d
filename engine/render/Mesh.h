// Geometry the renderer draws: props' primitives, enemy limbs, the tape strip that is re-posed
// every frame from its cloth, particle billboards and text quads. Vertex arrays keep their
// capacity, so a mesh rewritten in place each frame never allocates; the GPU copy is refreshed
// lazily before the next draw.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Bounds.h"

namespace engine {

// GPU-side copy of a mesh, owned by the renderer's backend.
struct GpuMesh {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    uint32_t epoch = 0;              // context generation the handles belong to
    uint64_t vertexVersion = ~0ull;  // mesh versions last uploaded
    uint64_t indexVersion = ~0ull;
    size_t vboBytes = 0, iboBytes = 0;
};

class Mesh : public Asset {
public:
    Mesh() = default;
    ~Mesh() override;

    // ---- vertex data (each array is either empty or as long as Vertices) ----
    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    const std::vector<glm::vec3>& Normals() const { return normals_; }
    const std::vector<glm::vec4>& Tangents() const { return tangents_; }
    const std::vector<glm::vec2>& UVs() const { return uvs_; }
    const std::vector<glm::vec4>& Colors() const { return colors_; }
    size_t VertexCount() const { return vertices_.size(); }

    void SetVertices(const glm::vec3* v, size_t n);
    void SetVertices(const std::vector<glm::vec3>& v) { SetVertices(v.data(), v.size()); }
    void SetNormals(const std::vector<glm::vec3>& n);
    void SetTangents(const std::vector<glm::vec4>& t);
    void SetUVs(const std::vector<glm::vec2>& uv);
    void SetColors(const std::vector<glm::vec4>& c);
    // In-place editing: write through the returned array, then call MarkVerticesChanged().
    std::vector<glm::vec3>& EditVertices() { return vertices_; }
    std::vector<glm::vec3>& EditNormals() { return normals_; }
    std::vector<glm::vec2>& EditUVs() { return uvs_; }
    std::vector<glm::vec4>& EditColors() { return colors_; }
    void MarkVerticesChanged() { ++vertexVersion_; }

    // ---- sub-meshes: triangle lists, three indices per triangle ----
    int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int n);
    void SetTriangles(const std::vector<uint32_t>& indices, int subMesh = 0, bool calculateBounds = true);
    void SetTriangles(const uint32_t* indices, size_t n, int subMesh = 0, bool calculateBounds = true);
    const std::vector<uint32_t>& Triangles(int subMesh = 0) const;
    // Every sub-mesh's triangles concatenated (a copy).
    std::vector<uint32_t> AllTriangles() const;
    // First index and index count of each sub-mesh in the concatenated index buffer.
    size_t SubMeshStart(int subMesh) const;

    // Empties every array (capacity is kept).
    void Clear();

    void RecalculateNormals();
    void RecalculateTangents();
    void RecalculateBounds();
    const Bounds& GetBounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }

    uint64_t VertexVersion() const { return vertexVersion_; }
    uint64_t IndexVersion() const { return indexVersion_; }
    size_t IndexCount() const;

    // A cheaper stand-in of the same shape (fewer vertices and triangles), drawn instead of this
    // mesh when the picture quality asks for coarse meshes. It holds only for the geometry it was
    // made for: once this mesh's vertices or triangles change, Coarse() is null until set again.
    void SetCoarse(std::shared_ptr<Mesh> coarse);
    const Mesh* Coarse() const;

    GpuMesh& Gpu() const { return gpu_; }

private:
    std::vector<glm::vec3> vertices_, normals_;
    std::vector<glm::vec4> tangents_, colors_;
    std::vector<glm::vec2> uvs_;
    std::vector<std::vector<uint32_t>> subMeshes_;
    std::vector<glm::vec3> scratch_;  // bitangent sums for tangents; kept to avoid reallocations
    Bounds bounds_;
    uint64_t vertexVersion_ = 0;
    uint64_t indexVersion_ = 0;
    std::shared_ptr<Mesh> coarse_;
    uint64_t coarseVertexVersion_ = 0, coarseIndexVersion_ = 0;  // this mesh's versions it stands in for
    mutable GpuMesh gpu_;
};

}  // namespace engine
