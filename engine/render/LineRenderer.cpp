/*
 * Builds a ribbon with a pair of vertices per point, spread to both sides across the line of
 * sight, and lists the component in RenderWorld while it is enabled. BuildMesh refills one reused
 * mesh for the eye it is given, so the returned mesh holds only the latest view; the triangles are
 * rebuilt only when the number of points changes.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/render/RenderWorld.h"

namespace engine {

static TypeBuilder<LineRenderer> lineType_ = TypeBuilder<LineRenderer>("LineRenderer")
                                                 .Base<Component>()
                                                 .Field("Positions", &LineRenderer::Positions)
                                                 .Field("UseWorldSpace", &LineRenderer::UseWorldSpace)
                                                 .Field("Loop", &LineRenderer::Loop)
                                                 .Field("StartWidth", &LineRenderer::StartWidth)
                                                 .Field("EndWidth", &LineRenderer::EndWidth)
                                                 .Field("StartColor", &LineRenderer::StartColor)
                                                 .Field("EndColor", &LineRenderer::EndColor)
                                                 .Field("Material", &LineRenderer::Material)
                                                 .Field("CastShadows", &LineRenderer::CastShadows);

void LineRenderer::OnEnable() { RenderWorld::Add(RenderWorld::Lines(), this); }
void LineRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::Lines(), this); }
void LineRenderer::OnDestroy() { RenderWorld::Remove(RenderWorld::Lines(), this); }

std::shared_ptr<engine::Material> LineRenderer::DrawMaterial() const {
    if (Material) return Material;
    // One fallback material is shared by the lines that have none, so a change to it shows on all
    // of them.
    static auto m = std::make_shared<engine::Material>("Line");
    return m;
}

engine::Mesh* LineRenderer::BuildMesh(const glm::vec3& eye) {
    const size_t n = Positions.size();
    if (n < 2) return nullptr;
    if (!mesh_) {
        mesh_ = std::make_shared<engine::Mesh>();
        mesh_->SetName("line");
    }
    // A loop is closed by repeating the first point, which i % n maps back to index 0: 4 points
    // give 5 vertex pairs and 4 segments.
    const size_t points = Loop ? n + 1 : n;
    auto& v = mesh_->EditVertices();
    auto& c = mesh_->EditColors();
    auto& uv = mesh_->EditUVs();
    auto& nr = mesh_->EditNormals();
    const size_t oldCount = v.size();
    v.resize(points * 2);
    c.resize(points * 2);
    uv.resize(points * 2);
    nr.resize(points * 2);
    const glm::mat4& m = GetTransform().LocalToWorld();
    auto world = [&](size_t i) {
        const glm::vec3& p = Positions[i % n];
        return UseWorldSpace ? p : glm::vec3(m * glm::vec4(p, 1));
    };
    glm::vec3 mn(1e30f), mx(-1e30f);
    for (size_t i = 0; i < points; ++i) {
        const float t = float(i) / float(points - 1);
        glm::vec3 p = world(i);
        // Inner points take their direction from both neighbours, so the ribbon bends evenly at a
        // joint; the ends of the list use their one neighbour.
        glm::vec3 prev = i > 0 ? world(i - 1) : p, next = i + 1 < points ? world(i + 1) : p;
        glm::vec3 along = next - prev;
        // Coinciding neighbours give no direction, and normalising a zero vector would put NaN
        // into the vertices.
        if (glm::dot(along, along) < 1e-12f) along = glm::vec3(1, 0, 0);
        glm::vec3 side = glm::cross(glm::normalize(along), eye - p);
        // The cross product vanishes when the eye looks straight along the line, so a fixed side
        // stands in.
        side = glm::dot(side, side) > 1e-12f ? glm::normalize(side) : glm::vec3(0, 1, 0);
        const float half = glm::mix(StartWidth, EndWidth, t) * 0.5f;
        const glm::vec4 col = glm::mix(StartColor, EndColor, t);
        v[i * 2] = p - side * half;
        v[i * 2 + 1] = p + side * half;
        c[i * 2] = c[i * 2 + 1] = col;
        uv[i * 2] = {t, 0};
        uv[i * 2 + 1] = {t, 1};
        nr[i * 2] = nr[i * 2 + 1] = glm::normalize(eye - p + glm::vec3(1e-6f));
        // The side can point in any direction, so the box grows by half the width on every axis.
        mn = glm::min(mn, p - glm::vec3(half));
        mx = glm::max(mx, p + glm::vec3(half));
    }
    // Indices depend only on the point count. The first segment joins pairs 0, 1 and 2, 3 as
    // triangles 0 1 3 and 0 3 2.
    if (v.size() != oldCount || indices_.size() != (points - 1) * 6) {
        indices_.clear();
        for (uint32_t i = 0; i + 1 < points; ++i) {
            const uint32_t a = i * 2;
            indices_.insert(indices_.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
        mesh_->SetTriangles(indices_, 0, false);
    }
    mesh_->SetBounds(Bounds::FromMinMax(mn, mx));
    mesh_->MarkVerticesChanged();
    return mesh_.get();
}

}  // namespace engine
