// Something that walks along a path: holds its percent on the path and a speed, moves by
// distance and fires the path's triggers it crosses (the player's path follower). A plain object,
// independent of the scene runtime; the path must outlive the follower or be detached first.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/spline/PathSpline.h"

namespace engine {

class SplineFollower {
public:
    enum class WrapMode : uint8_t {
        Clamp,  // stops at the ends
        Loop,   // past the end, continues from the start (and the other way round)
    };

    SplineFollower() = default;
    explicit SplineFollower(PathSpline* spline, double percent = 0.0) : spline_(spline), percent_(percent) {}

    void SetSpline(PathSpline* spline) { spline_ = spline; }
    PathSpline* Spline() const { return spline_; }

    // World units per second; negative walks toward the start.
    float Speed = 0.0f;
    WrapMode Wrap = WrapMode::Clamp;
    bool TriggersEnabled = true;

    double Percent() const { return percent_; }
    // Jumps there without firing triggers.
    void SetPercent(double percent);
    double Distance() const;  // along the path from its start
    void SetDistance(double distance);

    // Walks `distance` world units (negative: backward), firing the triggers crossed in path
    // order; returns how many fired (LastCrossed() lists them).
    int Advance(double distance);
    // Advance(Speed * dt).
    int Update(float dt) { return Advance(static_cast<double>(Speed) * static_cast<double>(dt)); }
    // Moves straight to `percent` (no wrapping), firing the triggers crossed on the way.
    int MoveTo(double percent);

    glm::vec3 Position() const;
    glm::vec3 Direction() const;
    SplineSample Sample() const;
    bool AtStart() const { return percent_ <= 0.0; }
    bool AtEnd() const { return percent_ >= 1.0; }

    const std::vector<SplineTriggerHit>& LastCrossed() const { return crossed_; }

private:
    int Fire(double from, double to, bool includeStart);

    PathSpline* spline_ = nullptr;
    double percent_ = 0.0;
    std::vector<SplineTriggerHit> crossed_;
};

}  // namespace engine
