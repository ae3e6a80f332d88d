/*
 * While visible, gathers coloured segments and dots from every TapeCloth found in each LateUpdate,
 * then queues them for drawing in the overlay queue. Collect only reads a cloth and appends to the
 * lists it is given, so it needs no renderer; Draw turns the lists into one mesh of lines and up
 * to three instanced batches of spheres. The meshes and materials are made on the first draw that
 * has a main camera and reused afterwards.
 */
#include "play/TapeDebugView.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/Renderer.h"
#include "play/InputManager.h"
#include "play/LevelController.h"
#include "tape/TapeCloth.h"

static engine::TypeBuilder<TapeDebugView> reg_ = engine::TypeBuilder<TapeDebugView>("TapeDebugView")
                                                     .Base<engine::Component>()
                                                     .Field("Visible", &TapeDebugView::Visible)
                                                     .Field("LineWidth", &TapeDebugView::LineWidth);

const glm::vec4 TapeDebugView::kFrozen{0.5f, 0.5f, 0.5f, 1.0f};
const glm::vec4 TapeDebugView::kStuck{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 TapeDebugView::kFree{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 TapeDebugView::kCycle[4] = {
    {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f, 1.0f}};

void TapeDebugView::Collect(const TapeCloth& cloth, std::vector<Segment>& outSegments, std::vector<Dot>& outDots) {
    const std::vector<Node>& nodes = cloth.Nodes();
    const bool frozen = cloth.IsFreezed();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        // A link takes the colour of the node that lists it: those of node 5 are kCycle[1], blue.
        // Two nodes that list each other give two segments.
        const glm::vec4 lineColor = frozen ? kFrozen : kCycle[i % 4];
        for (const NeighbourData& c : n.neighboursData)
            if (c.node) outSegments.push_back({n.position, c.node->position, lineColor});
        outDots.push_back({n.position, frozen ? kFrozen : (n.isAttached ? kStuck : kFree)});
    }
}

void TapeDebugView::LateUpdate() {
    if (LevelController::DebugKeys && InputManager::Provider &&
        (InputManager::Provider->GetKeyDown(engine::Key::F3) || InputManager::Provider->GetKeyDown(engine::Key::T)))
        Visible = !Visible;
    // Emptied before the early return, so Segments() and Dots() hold nothing stale while the view
    // is hidden.
    segments.clear();
    dots.clear();
    // Draws queue up until a frame is rendered: without a renderer there is nothing to draw into.
    if (!Visible || !engine::App::Current()->GetSubsystem<engine::Renderer>()) return;
    for (TapeCloth* cloth : engine::FindObjectsOfType<TapeCloth>()) Collect(*cloth, segments, dots);
    Draw();
}

void TapeDebugView::Draw() {
    const engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    const glm::vec3 eye = cam->GetTransform().Position();
    // lineMesh stands for the whole set: the sphere and the materials are created in the same
    // block.
    if (!lineMesh) {
        lineMesh = std::make_shared<engine::Mesh>();
        lineMesh->SetName("tape debug lines");
        sphereMesh = engine::MeshPrimitives::Sphere(8);
        lineMaterial = std::make_shared<engine::Material>("Line");
        lineMaterial->SetRenderQueue(engine::RenderQueue::Overlay);
        const glm::vec4 looks[3] = {kFrozen, kStuck, kFree};
        for (int i = 0; i < 3; ++i) {
            dotMaterials[i] = std::make_shared<engine::Material>("Unlit");
            dotMaterials[i]->SetColor("_Color", looks[i]);
            dotMaterials[i]->SetRenderQueue(engine::RenderQueue::Overlay);
        }
    }
    // Each constraint as a thin quad turned toward the eye.
    vertices.clear();
    colors.clear();
    indices.clear();
    for (const Segment& s : segments) {
        glm::vec3 along = s.b - s.a;
        // At right angles to both the line and the view from its start, so the quad shows its full
        // width there.
        glm::vec3 side = glm::cross(along, eye - s.a);
        const float len = glm::length(side);
        // Zero when the segment has no length or points straight at the eye; it has no usable side
        // then, and the division below would fail.
        if (len < 1e-8f) continue;
        // Half the width to each side: a LineWidth of 0.02 makes side 0.01 long.
        side *= (LineWidth * 0.5f) / len;
        // Taken before the corners are added: the second quad drawn has base 4 and triangles 4, 5,
        // 6 and 4, 6, 7.
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {s.a - side, s.a + side, s.b + side, s.b - side});
        colors.insert(colors.end(), {s.color, s.color, s.color, s.color});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (!indices.empty()) {
        lineMesh->Clear();
        lineMesh->SetVertices(vertices);
        lineMesh->SetColors(colors);
        lineMesh->SetTriangles(indices);
        // The corners are already in world space, hence the identity matrix.
        engine::Graphics::DrawMesh(lineMesh, glm::mat4(1.0f), lineMaterial, 0, false);
    }
    const glm::vec4 looks[3] = {kFrozen, kStuck, kFree};
    for (int k = 0; k < 3; ++k) {
        matrices.clear();
        // Dots are sorted into batches by exact colour, so one whose colour is not among these
        // three would not be drawn.
        for (const Dot& d : dots)
            if (d.color == looks[k])
                matrices.push_back(glm::scale(glm::translate(glm::mat4(1.0f), d.position), glm::vec3(kNodeRadius * 2.0f)));
        if (!matrices.empty())
            engine::Graphics::DrawMeshInstanced(sphereMesh, 0, dotMaterials[k], matrices.data(), matrices.size(), false);
    }
}
