/*
 * Refines a mesh by cutting its triangles into smaller ones. Smooth copies the filter's mesh,
 * Subdivide breaks the wanted number of edge segments into splits by 3 and by 2, and Split
 * rebuilds the mesh through a Builder that reuses edge vertices. New vertices lie on the flat
 * original triangles, so the surface keeps its shape while normals, UVs and colours are blended
 * between corners.
 */
#include "effects/MeshSmoother.h"

#include <algorithm>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace {

// The vertex arrays grow in step: an attribute is extended when its flag is set, so one index fits
// them all. They start as the mesh's own arrays, which keeps the original indices valid.
struct Builder {
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> col;
    bool hasN, hasUv, hasCol;
    std::map<std::tuple<uint32_t, uint32_t, int>, uint32_t> shared;  // (low, high, step) → vertex

    // The vertex `step` of `steps` along the edge a→b, made once per edge.
    uint32_t Along(uint32_t a, uint32_t b, int step, int steps) {
        if (step == 0) return a;
        if (step == steps) return b;
        uint32_t lo = std::min(a, b), hi = std::max(a, b);
        // The step is counted from the lower index, so neighbours walking the edge in opposite
        // directions arrive at one key. Step 1 of 3 from vertex 7 to 4 becomes step 2 from 4 to 7.
        int s = a < b ? step : steps - step;
        auto key = std::make_tuple(lo, hi, s);
        if (auto it = shared.find(key); it != shared.end()) return it->second;
        float t = float(s) / float(steps);
        uint32_t id = Mix(lo, hi, t);
        shared[key] = id;
        return id;
    }
    uint32_t Mix(uint32_t a, uint32_t b, float t) {
        v.push_back(glm::mix(v[a], v[b], t));
        if (hasN) {
            glm::vec3 m = glm::mix(n[a], n[b], t);
            // Opposite normals can cancel to nothing, and normalizing that would give NaN.
            n.push_back(glm::length(m) > 1e-9f ? glm::normalize(m) : n[a]);
        }
        if (hasUv) uv.push_back(glm::mix(uv[a], uv[b], t));
        if (hasCol) col.push_back(glm::mix(col[a], col[b], t));
        return uint32_t(v.size() - 1);
    }
    uint32_t Centre(uint32_t a, uint32_t b, uint32_t c) {
        v.push_back((v[a] + v[b] + v[c]) / 3.0f);
        if (hasN) {
            glm::vec3 m = n[a] + n[b] + n[c];
            n.push_back(glm::length(m) > 1e-9f ? glm::normalize(m) : n[a]);
        }
        if (hasUv) uv.push_back((uv[a] + uv[b] + uv[c]) / 3.0f);
        if (hasCol) col.push_back((col[a] + col[b] + col[c]) / 3.0f);
        return uint32_t(v.size() - 1);
    }
};

// One pass splitting every triangle into steps² (steps 2 or 3).
void Split(engine::Mesh& mesh, int steps) {
    Builder b;
    b.v = mesh.Vertices();
    b.n = mesh.Normals();
    b.uv = mesh.UVs();
    b.col = mesh.Colors();
    // An attribute whose count differs from the vertex count cannot be indexed alongside the
    // vertices, so it is neither split nor written back.
    b.hasN = b.n.size() == b.v.size();
    b.hasUv = b.uv.size() == b.v.size();
    b.hasCol = b.col.size() == b.v.size();
    int subMeshes = std::max(1, mesh.SubMeshCount());
    std::vector<std::vector<uint32_t>> out(static_cast<size_t>(subMeshes));
    for (int sm = 0; sm < subMeshes; ++sm) {
        const auto& tris = mesh.Triangles(sm);
        auto& o = out[size_t(sm)];
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            uint32_t a = tris[i], c1 = tris[i + 1], c2 = tris[i + 2];
            if (steps == 2) {
                uint32_t ab = b.Along(a, c1, 1, 2), bc = b.Along(c1, c2, 1, 2), ca = b.Along(c2, a, 1, 2);
                // Three corner triangles and the middle one, each in the parent's winding so the
                // faces keep their front side.
                o.insert(o.end(), {a, ab, ca, ab, c1, bc, ca, bc, c2, ab, bc, ca});
            } else {
                uint32_t ab1 = b.Along(a, c1, 1, 3), ab2 = b.Along(a, c1, 2, 3);
                uint32_t bc1 = b.Along(c1, c2, 1, 3), bc2 = b.Along(c1, c2, 2, 3);
                uint32_t ca1 = b.Along(c2, a, 1, 3), ca2 = b.Along(c2, a, 2, 3);
                // The centre lies inside one triangle, so it needs no key in the shared map.
                uint32_t m = b.Centre(a, c1, c2);
                o.insert(o.end(), {a, ab1, ca2, ab1, ab2, m, ab1, m, ca2, ca2, m, ca1, ab2, c1, bc1,
                                   ab2, bc1, m, m, bc1, bc2, m, bc2, ca1, ca1, bc2, c2});
            }
        }
    }
    mesh.SetVertices(b.v);
    if (b.hasN) mesh.EditNormals() = b.n;
    if (b.hasUv) mesh.SetUVs(b.uv);
    if (b.hasCol) mesh.EditColors() = b.col;
    mesh.SetSubMeshCount(subMeshes);
    for (int sm = 0; sm < subMeshes; ++sm) mesh.SetTriangles(out[size_t(sm)], sm);
    mesh.MarkVerticesChanged();
}

}  // namespace

void MeshHelper::Subdivide(engine::Mesh& mesh, int level) {
    if (level < 2) return;
    // Each split multiplies the segments per edge: level 12 runs 3, 2, 2 and turns one triangle
    // into 144. Level 5 is raised to 6, so it runs 3, 2 and yields 36.
    while (level >= 2) {
        while (level % 3 == 0) {
            Split(mesh, 3);
            level /= 3;
        }
        while (level % 2 == 0) {
            Split(mesh, 2);
            level /= 2;
        }
        // What is left is 1 or a prime above 3; a prime is raised to the next even level.
        if (level > 3) ++level;
    }
}

void MeshSmoother::Smooth() {
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter || !filter->Mesh) {
        engine::Log::Warning("MeshSmoother {0}: no mesh to smooth", GetName());
        return;
    }
    int index = std::clamp(subdivisionLevel, 0, int(std::size(kLevels)) - 1);
    // Other holders of the filter's mesh must not see it change, so the work goes into a copy.
    auto copy = std::make_shared<engine::Mesh>();
    const engine::Mesh& src = *filter->Mesh;
    copy->SetVertices(src.Vertices());
    if (src.Normals().size() == src.VertexCount()) copy->EditNormals() = src.Normals();
    if (src.UVs().size() == src.VertexCount()) copy->SetUVs(src.UVs());
    if (src.Colors().size() == src.VertexCount()) copy->EditColors() = src.Colors();
    copy->SetSubMeshCount(std::max(1, src.SubMeshCount()));
    for (int sm = 0; sm < std::max(1, src.SubMeshCount()); ++sm) copy->SetTriangles(src.Triangles(sm), sm);
    // Rounds compound: two at level 4 give 16 segments per edge, or 256 triangles from one. A zero
    // or negative count still swaps in a plain copy.
    for (int i = 0; i < std::max(0, timesToSubdivide); ++i) MeshHelper::Subdivide(*copy, kLevels[index]);
    // src refers to the old mesh, so the filter is repointed last. Another Smooth call starts from
    // this refined mesh.
    filter->Mesh = copy;
}

static engine::TypeBuilder<MeshSmoother> g_meshSmootherType = engine::TypeBuilder<MeshSmoother>("MeshSmoother")
                                                                  .Base<engine::Component>()
                                                                  .Field("subdivisionLevel", &MeshSmoother::subdivisionLevel)
                                                                  .Field("timesToSubdivide", &MeshSmoother::timesToSubdivide)
                                                                  .Method("Smooth", &MeshSmoother::Smooth);
