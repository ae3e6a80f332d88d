// A level-design aid: casts a ring of spheres inward at its own position to find the outline of
// the surfaces around it, then takes a stretch of that outline (LineLength long, split Left/Right
// around the outline point nearest BestHitPoint) as a line a designer can place things along.
// Solved and drawn by the authoring view (--debug, F6) and by tools/sceneaid; play never uses it.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "effects/SurfaceSliceConfig.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
class Collider;
}

class SurfaceSlice : public engine::Component {
public:
    static constexpr const char* kSolveFirst = "Solve first!";

    std::shared_ptr<SurfaceSliceConfig> Config;
    glm::vec3 BestHitPoint{0.0f};
    float LeftPercent = 0.5f;
    float RightPercent = 0.5f;
    float LineLength = 2.0f;
    float CastRadius = 5.0f;

    void Solve();
    bool Solved() const { return solved; }
    bool LineFound() const { return linePoints.size() > 1; }
    // The point at `percent` of the line by index; throws std::logic_error(kSolveFirst) before a solve.
    glm::vec3 GetLinePosition(float percent) const;
    std::vector<engine::Collider*> HitColliders() const;
    const std::vector<glm::vec3>& LinePoints() const { return linePoints; }
    const std::vector<glm::vec3>& SurfacePoints() const { return surfacePoints; }
    // In-place moving average over the list (earlier, already smoothed points take part).
    static void NoiseReduction(std::vector<glm::vec3>& points, int severity = 1);
    // The overlay the editor would draw, as lines.
    void DrawGizmos(std::vector<engine::DebugLine>& out) const;

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    const SurfaceSliceConfig& Cfg() const;
    bool solved = false;
    std::vector<glm::vec3> surfacePoints;
    std::vector<engine::Ref<engine::Collider>> surfaceColliders;
    std::vector<glm::vec3> rayStarts;  // one per ray, for the overlay
    std::vector<char> rayHit;
    std::vector<glm::vec3> linePoints, linePointsLeft, linePointsRight;
    std::vector<engine::Ref<engine::Collider>> lineColliders;
};

// Places a SurfaceSlice on the nearest thing in front of it: rays fanned along its right axis find
// what is ahead, the slice goes to that object's middle at the nearest hit's height.
class Finder : public engine::Component {
public:
    int32_t rayCount = 10;
    float length = 10.0f;
    float rayLength = 10.0f;
    engine::Ref<SurfaceSlice> Slice;  // the slice it places

    // Casts, moves the slice and draws its own rays and the merged box; false when nothing was hit.
    bool Place(std::vector<engine::DebugLine>* out);

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
