#include "engine/render/MeshPrimitives.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <glm/gtc/constants.hpp>

#include "engine/render/AssetDesc.h"

namespace engine {
namespace {

// Collects one mesh. Positions, normals and uvs grow in step, so one index addresses all three.
struct Builder {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> idx;

    // Equal points are not merged: box corners need one normal per face, and round seams need both
    // u = 0 and u = 1.
    uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 t) {
        pos.push_back(p);
        nrm.push_back(n);
        uv.push_back(t);
        return static_cast<uint32_t>(pos.size() - 1);
    }
    // Front faces wind clockwise as seen from outside: cross(b - a, c - a) points along the
    // outward normal. Triangles are turned to agree with their vertices' normals.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        glm::vec3 f = glm::cross(pos[b] - pos[a], pos[c] - pos[a]);
        // A threshold rather than zero, because sin(pi) in floats isn't exactly 0 and a pole's
        // points differ slightly.
        if (glm::dot(f, f) < 1e-14f) return;  // degenerate (a pole)
        if (glm::dot(f, nrm[a] + nrm[b] + nrm[c]) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    // A (cols+1)×(rows+1) vertex grid from a surface function of (u, v) in [0,1]².
    void Grid(int cols, int rows, const std::function<void(float, float, glm::vec3&, glm::vec3&)>& f, glm::vec2 uvScale = {1, 1}) {
        // Counting from the vertices already present lets several grids and discs share one mesh.
        uint32_t base = static_cast<uint32_t>(pos.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cols; ++c) {
                float u = float(c) / cols, v = float(r) / rows;
                // f must write both p and n; they have no starting value. It also needs cols and
                // rows of at least 1, which the callers ensure.
                glm::vec3 p, n;
                f(u, v, p, n);
                Add(p, n, glm::vec2(u, v) * uvScale);
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Corners of one cell. With base 0 and cols 2, the cell at r = 1, c = 0 has i0 =
                // 3, i1 = 4, i2 = 6 and i3 = 7.
                uint32_t i0 = base + r * (cols + 1) + c, i1 = i0 + 1, i2 = i0 + (cols + 1), i3 = i2 + 1;
                Tri(i0, i2, i1);
                Tri(i1, i2, i3);
            }
    }
    // A fan around a centre vertex. The rim has its own vertices, so a cap keeps a hard edge
    // against the side. Both facings use the same index order, as Tri flips it where the normal
    // asks for it.
    void Disc(float y, float radius, int segments, bool up) {
        glm::vec3 n(0, up ? 1 : -1, 0);
        uint32_t centre = Add({0, y, 0}, n, {0.5f, 0.5f});
        uint32_t first = static_cast<uint32_t>(pos.size());
        // One point more than segments: the last repeats the first, so the fan closes without
        // wrapping the index.
        for (int i = 0; i <= segments; ++i) {
            float a = glm::two_pi<float>() * i / segments;
            Add({std::sin(a) * radius, y, std::cos(a) * radius}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
        }
        for (int i = 0; i < segments; ++i) Tri(centre, first + i, first + i + 1);
    }
    std::shared_ptr<Mesh> Finish(const char* name) {
        auto m = std::make_shared<Mesh>();
        m->SetName(name);
        // Positions go first, since the setters after them check against the vertex count.
        // Tangents come last because they need normals, uvs and triangles.
        m->SetVertices(pos);
        m->SetNormals(nrm);
        m->SetUVs(uv);
        m->SetTriangles(idx, 0, true);
        m->RecalculateTangents();
        return m;
    }
};

}  // namespace

std::shared_ptr<Mesh> MeshPrimitives::Box() {
    Builder b;
    const glm::vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : axes) {
        // t is the face's v direction: up on the four sides, and x on top and bottom, where up
        // would be parallel to the normal. Six faces of four corners give 24 vertices.
        glm::vec3 t = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 s = glm::cross(n, t);
        b.Grid(1, 1, [&](float u, float v, glm::vec3& p, glm::vec3& nn) {
            p = n * 0.5f + s * (u - 0.5f) + t * (v - 0.5f);
            nn = n;
        });
    }
    return b.Finish("box");
}

namespace {
std::shared_ptr<Mesh> BuildSphere(int segments) {
    segments = std::max(segments, 4);
    Builder b;
    b.Grid(segments, segments / 2, [](float u, float v, glm::vec3& p, glm::vec3& n) {
        // v runs from the bottom pole to the top one and u once around. 24 segments give 12 rows.
        float th = v * glm::pi<float>(), ph = u * glm::two_pi<float>();
        n = {std::sin(th) * std::sin(ph), -std::cos(th), std::sin(th) * std::cos(ph)};
        p = n * 0.5f;
    });
    return b.Finish("sphere");
}
}  // namespace

namespace {
std::shared_ptr<Mesh> BuildCapsule(int segments) {
    segments = std::max(segments, 4);
    const int half = std::max(segments / 4, 2);
    // The equator is there twice, once per hemisphere, and the strip between the copies is the
    // straight wall. With 8 segments half is 2 and there are 5 rows: rings 0 to 2 sit at offset
    // -0.5, rings 3 to 5 at +0.5. Total height is 2.
    Builder b;
    // Rings from the bottom pole to the top pole; the two hemispheres are 1 unit apart.
    const int rings = half * 2 + 1;
    b.Grid(segments, rings, [&](float u, float v, glm::vec3& p, glm::vec3& n) {
        // Recovers the ring number from v; rounding is needed because v * rings can land just
        // below the whole number.
        int ring = static_cast<int>(std::lround(v * rings));
        float th, offset;
        if (ring <= half) {
            th = glm::half_pi<float>() * ring / half;
            offset = -0.5f;
        } else {
            th = glm::half_pi<float>() + glm::half_pi<float>() * (ring - half - 1) / half;
            offset = 0.5f;
        }
        float ph = u * glm::two_pi<float>();
        n = {std::sin(th) * std::sin(ph), -std::cos(th), std::sin(th) * std::cos(ph)};
        p = n * 0.5f + glm::vec3(0, offset, 0);
    });
    return b.Finish("capsule");
}
}  // namespace

namespace {
std::shared_ptr<Mesh> BuildCylinder(int segments) {
    segments = std::max(segments, 3);
    Builder b;
    b.Grid(segments, 1, [](float u, float v, glm::vec3& p, glm::vec3& n) {
        float a = u * glm::two_pi<float>();
        n = {std::sin(a), 0, std::cos(a)};
        // Radius 0.5, with y from -1 to 1, so the height is 2 like the capsule's.
        p = n * 0.5f + glm::vec3(0, v * 2.0f - 1.0f, 0);
    });
    b.Disc(1.0f, 0.5f, segments, true);
    b.Disc(-1.0f, 0.5f, segments, false);
    return b.Finish("cylinder");
}
}  // namespace

namespace {
std::shared_ptr<Mesh> BuildCone(int segments) {
    segments = std::max(segments, 3);
    Builder b;
    const float slope = 0.5f;  // radius over height
    b.Grid(segments, 1, [&](float u, float v, glm::vec3& p, glm::vec3& n) {
        float a = u * glm::two_pi<float>();
        // Perpendicular to the side: going up, the side runs (-0.5 out, 1 up), and its dot product
        // with (1, 0.5) is 0.
        n = glm::normalize(glm::vec3(std::sin(a), slope, std::cos(a)));
        // All tip vertices coincide, each with its own normal. The second triangle of each cell
        // collapses there and Tri drops it.
        float r = 0.5f * (1.0f - v);
        p = {std::sin(a) * r, v - 0.5f, std::cos(a) * r};
    });
    b.Disc(-0.5f, 0.5f, segments, false);
    return b.Finish("cone");
}
}  // namespace

std::shared_ptr<Mesh> MeshPrimitives::Plane(int cells) {
    cells = std::max(cells, 1);
    Builder b;
    b.Grid(cells, cells, [](float u, float v, glm::vec3& p, glm::vec3& n) {
        // Always 10 by 10 units; cells only sets how finely it is divided. 10 cells give 121
        // vertices.
        p = {(u - 0.5f) * 10.0f, 0, (v - 0.5f) * 10.0f};
        n = {0, 1, 0};
    });
    return b.Finish("plane");
}

std::shared_ptr<Mesh> MeshPrimitives::Quad() {
    Builder b;
    b.Grid(1, 1, [](float u, float v, glm::vec3& p, glm::vec3& n) {
        p = {u - 0.5f, v - 0.5f, 0};
        // Faces -z, so its front is seen from the negative z side.
        n = {0, 0, -1};
    });
    return b.Finish("quad");
}

namespace {
std::shared_ptr<Mesh> BuildTorus(int segments, int tubeSegments) {
    segments = std::max(segments, 3);
    tubeSegments = std::max(tubeSegments, 3);
    Builder b;
    b.Grid(segments, tubeSegments, [](float u, float v, glm::vec3& p, glm::vec3& n) {
        float a = u * glm::two_pi<float>(), t = v * glm::two_pi<float>();
        glm::vec3 ring(std::sin(a), 0, std::cos(a));
        n = ring * std::cos(t) + glm::vec3(0, std::sin(t), 0);
        // Ring radius 0.5 and tube radius 0.15, so it reaches 0.65 outward and leaves a hole of
        // radius 0.35.
        p = ring * 0.5f + n * 0.15f;
    });
    return b.Finish("torus");
}
}  // namespace

// Curved primitives carry a stand-in with about half the segments around for the picture tiers
// that draw coarse meshes; small round parts such as eyes and limbs lose little. Round shapes keep
// a multiple of four segments, so the stand-in still reaches out as far along each axis (a sphere
// of six segments would lose its equator). Cones go down to three sides: grass blades are cones
// and the largest share of a level's triangles.
namespace {
// Dividing and multiplying by 4 rounds down to a multiple of four: 24 gives 12, 20 gives 8, and 12
// would give 4 but is raised to 8.
int Coarser(int segments) { return std::max(8, segments / 2 / 4 * 4); }
std::shared_ptr<Mesh> WithCoarse(std::shared_ptr<Mesh> m, std::shared_ptr<Mesh> coarse) {
    if (coarse && coarse->IndexCount() < m->IndexCount()) m->SetCoarse(std::move(coarse));
    return m;
}
}  // namespace

std::shared_ptr<Mesh> MeshPrimitives::Sphere(int segments) {
    return WithCoarse(BuildSphere(segments), BuildSphere(Coarser(segments)));
}
std::shared_ptr<Mesh> MeshPrimitives::Capsule(int segments) {
    return WithCoarse(BuildCapsule(segments), BuildCapsule(Coarser(segments)));
}
std::shared_ptr<Mesh> MeshPrimitives::Cylinder(int segments) {
    return WithCoarse(BuildCylinder(segments), BuildCylinder(Coarser(segments)));
}
std::shared_ptr<Mesh> MeshPrimitives::Cone(int segments) {
    return WithCoarse(BuildCone(segments), BuildCone(std::max(3, segments / 2)));
}
std::shared_ptr<Mesh> MeshPrimitives::Torus(int segments, int tubeSegments) {
    return WithCoarse(BuildTorus(segments, tubeSegments), BuildTorus(Coarser(segments), Coarser(tubeSegments)));
}

std::shared_ptr<Mesh> MeshPrimitives::FromDesc(const std::string& desc, std::string& error) {
    AssetDesc s = AssetDesc::Parse(desc);
    // Content names these; a count from a bad file must not ask for gigabytes of vertices.
    for (const char* key : {"segments", "cells", "tube"}) {
        const int v = s.Int(key, 12);
        const int low = std::string(key) == "cells" ? 1 : 3;
        if (v < low || v > 256) {
            error = "builtin:mesh/" + desc + ": " + key + ": expected a whole number from " + std::to_string(low) + " to 256";
            return nullptr;
        }
    }
    int seg = s.Int("segments", 24);
    std::shared_ptr<Mesh> m;
    if (s.kind == "box" || s.kind == "cube") m = Box();
    else if (s.kind == "sphere") m = Sphere(seg);
    else if (s.kind == "capsule") m = Capsule(seg);
    else if (s.kind == "cylinder") m = Cylinder(seg);
    else if (s.kind == "cone") m = Cone(seg);
    else if (s.kind == "plane") m = Plane(s.Int("cells", 10));
    else if (s.kind == "quad") m = Quad();
    else if (s.kind == "torus") m = Torus(s.Int("segments", 32), s.Int("tube", 12));
    else {
        error = "builtin:mesh/" + desc + ": unknown mesh kind \"" + s.kind +
                "\" (box, sphere, capsule, cylinder, cone, plane, quad, torus)";
        return nullptr;
    }
    return m;
}

}  // namespace engine
