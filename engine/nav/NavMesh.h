// Questions the game asks the navigation mesh of the loaded level: the nearest walkable point to a
// position (an enemy looks for the ground under its feet before it gets an agent) and the areas the
// mesh is made of. The mesh itself is built by NavMeshWorld from the colliders on the "Ground" layer.
#pragma once
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace engine {

// Where a sampling or a path query ended on the mesh.
struct NavMeshHit {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;  // from the sampled position
    int mask = 0;           // area bit of the polygon found
    bool hit = false;
};

// How the mesh is voxelised and whom it is cut for. Distances in metres, slope in degrees.
struct NavMeshBuildSettings {
    float cellSize = 0.15f;   // a third of an enemy's diameter: edges within a few centimetres
    float cellHeight = 0.1f;
    float agentHeight = 1.8f;
    float agentRadius = 0.3f;     // walls and ledges are kept this far from the walkable edge
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    // A walkable edge with mesh this far below it (and more than a climb) is linked to that mesh:
    // agents jump down there. 0: no links, a ledge is the end of the walk.
    float agentMaxDrop = 4.0f;
    float minRegionSize = 4.0f;   // islands smaller than this side (in cells) are dropped
    float mergeRegionSize = 20.0f;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    float detailSampleDistance = 6.0f;  // in cells; below 1 no height detail is sampled
    float detailSampleMaxError = 1.0f;  // in cell heights
};

namespace NavMesh {
// Areas: the three a mesh always knows, then the level's ground. Ground is area 3 so that the
// ground layer's index (8 = 1 << 3) used as an area mask selects it.
constexpr int WalkableArea = 0;
constexpr int NotWalkableArea = 1;
constexpr int JumpArea = 2;
constexpr int GroundArea = 3;
constexpr int AllAreas = -1;

// The area index of a name ("Walkable", "Not Walkable", "Jump", "Ground"), or -1.
int GetAreaFromName(const std::string& name);

// The nearest point of the mesh within maxDistance of sourcePosition on polygons whose area is in
// areaMask. False (and hit.hit false) when there is no mesh or nothing is that close.
bool SamplePosition(const glm::vec3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);

// Whether the current App has a built mesh.
bool HasMesh();
}  // namespace NavMesh

}  // namespace engine
