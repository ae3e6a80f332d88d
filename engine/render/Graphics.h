// Draws that belong to no renderer component, queued for this frame's picture: instanced grass
// blades, one-off meshes. The queue is emptied after each rendered frame; while no renderer draws
// (headless runs) draws are dropped at once, so the queue cannot grow frame after frame.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Bounds.h"

namespace engine {

class Mesh;
class Material;

class Graphics {
public:
    static void DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, std::shared_ptr<Material> material, int subMesh = 0,
                         bool castShadows = true);
    // One draw of `count` copies; the matrices are copied.
    static void DrawMeshInstanced(std::shared_ptr<Mesh> mesh, int subMesh, std::shared_ptr<Material> material, const glm::mat4* matrices,
                                  size_t count, bool castShadows = true);
    // The same with the world box around every copy, so cameras that do not see it skip the draw
    // (a patch of blades is one draw: without a box it is drawn wherever the camera looks).
    static void DrawMeshInstanced(std::shared_ptr<Mesh> mesh, int subMesh, std::shared_ptr<Material> material, const glm::mat4* matrices,
                                  size_t count, const Bounds& worldBounds, bool castShadows = true);

    struct Queued {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        int subMesh = 0;
        bool castShadows = true;
        size_t first = 0, count = 0;  // into Matrices()
        bool hasBounds = false;
        Bounds bounds;  // world box of all copies, when hasBounds
    };
    static std::vector<Queued>& Queue();
    static std::vector<glm::mat4>& Matrices();
    static void ClearQueue();
    // Set by the renderer while it has a context to draw the queue with.
    static void SetAccepting(bool on);
    static bool Accepting();
};

}  // namespace engine
