// Procedural meshes for props, enemy limbs and placeholders, sized like the usual unit primitives:
// box 1×1×1, sphere diameter 1, capsule 2 tall and 1 wide along Y, cylinder 2 tall and 1 wide,
// cone 1 tall with a base of diameter 1, plane 10×10 facing up, quad 1×1 facing −Z, torus of
// radius 0.5 with a tube of radius 0.15. Scene files name them "builtin:mesh/<kind>". The curved
// kinds carry a coarse stand-in (Mesh::Coarse) that the low picture tiers draw instead.
#pragma once
#include <memory>
#include <string>

#include "engine/render/Mesh.h"

namespace engine {

class MeshPrimitives {
public:
    static std::shared_ptr<Mesh> Box();
    static std::shared_ptr<Mesh> Sphere(int segments = 24);
    static std::shared_ptr<Mesh> Capsule(int segments = 24);
    static std::shared_ptr<Mesh> Cylinder(int segments = 24);
    static std::shared_ptr<Mesh> Cone(int segments = 24);
    static std::shared_ptr<Mesh> Plane(int cells = 10);
    static std::shared_ptr<Mesh> Quad();
    static std::shared_ptr<Mesh> Torus(int segments = 32, int tubeSegments = 12);
    // "box", "sphere?segments=12", ... (the part after "builtin:mesh/"). Null for unknown kinds.
    static std::shared_ptr<Mesh> FromDesc(const std::string& desc, std::string& error);
};

}  // namespace engine
