// The level's path: a curve through the points a level designer placed in the world, that the
// player walks at constant speed. Positions along it are given as a percent in [0, 1]; by default
// a percent is a fraction of the path's length (0.2 of a 50-unit path is 10 units along), so a
// follower that turns distance into percent by dividing by the length moves at constant speed.
// The curve is a centripetal Catmull-Rom spline through the points (no loops or cusps between
// unevenly spaced points), or straight lines between them; open or closed. An arc-length table is
// built on first use and rebuilt when the points or the settings change. Trigger groups hold the
// named triggers along the path (the stage triggers).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/spline/SplineTrigger.h"

namespace engine {

enum class SplineType : uint8_t {
    CatmullRom,  // smooth, through every point
    Linear,      // straight lines between the points
};

enum class SplinePercentMode : uint8_t {
    Uniform,     // percent = distance along the path / total length (default)
    Parametric,  // percent = curve parameter: every segment between two points gets an equal share
};

struct SplineSample {
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f};  // unit tangent toward the end; zero on a path without length
    double percent = 0.0;
};

class PathSpline {
public:
    PathSpline() = default;
    explicit PathSpline(std::vector<glm::vec3> points, SplineType type = SplineType::CatmullRom,
                        bool closed = false);

    // ---- authored points (world space) ---------------------------------------------------
    void SetPoints(std::vector<glm::vec3> points);
    const std::vector<glm::vec3>& Points() const { return points_; }
    size_t PointCount() const { return points_.size(); }
    glm::vec3 GetPoint(size_t index) const { return points_.at(index); }
    void SetPoint(size_t index, const glm::vec3& point);
    void AddPoint(const glm::vec3& point);
    void InsertPoint(size_t index, const glm::vec3& point);
    void RemovePoint(size_t index);
    void ClearPoints();

    void SetClosed(bool closed);
    bool IsClosed() const { return closed_; }
    void SetType(SplineType type);
    SplineType Type() const { return type_; }
    // Catmull-Rom parametrisation: 0 uniform, 0.5 centripetal (default), 1 chordal.
    void SetAlpha(float alpha);
    float Alpha() const { return alpha_; }
    void SetPercentMode(SplinePercentMode mode);
    SplinePercentMode PercentMode() const { return mode_; }
    // Arc-length table resolution per curved segment (straight segments need only one).
    void SetSamplesPerSegment(int samples);

    // Rebuilds the arc-length table now (it is also rebuilt on first use after a change).
    void Rebuild();

    // ---- evaluation (percent clamped to [0, 1]) --------------------------------------------
    glm::vec3 EvaluatePosition(double percent) const;
    // Unit direction of travel toward the end.
    glm::vec3 EvaluateDirection(double percent) const;
    // Derivative of the position with respect to the percent (its length is the path length in
    // the uniform mode).
    glm::vec3 EvaluateTangent(double percent) const;
    SplineSample Evaluate(double percent) const;

    // Percent of the point of the path nearest to `point`, searched between `from` and `to`.
    double Project(const glm::vec3& point, double from = 0.0, double to = 1.0) const;
    SplineSample ProjectSample(const glm::vec3& point, double from = 0.0, double to = 1.0) const;

    // Length of the path between two percents (order does not matter).
    double CalculateLength(double from = 0.0, double to = 1.0) const;
    double Length() const;
    // Percent reached after walking `distance` (negative: backward) from `from`; clamped to the
    // ends of an open path, wrapped around a closed one.
    double Travel(double from, double distance) const;
    double PercentToDistance(double percent) const;
    double DistanceToPercent(double distance) const;
    // Percent at which the path passes authored point `index`.
    double GetPointPercent(size_t index) const;

    // ---- triggers ----------------------------------------------------------------------------
    std::vector<SplineTriggerGroup>& TriggerGroups() { return groups_; }
    const std::vector<SplineTriggerGroup>& TriggerGroups() const { return groups_; }
    // Adds a group; the reference stays valid until the next group is added.
    SplineTriggerGroup& AddTriggerGroup(std::string name);
    SplineTriggerGroup* FindTriggerGroup(const std::string& name);
    void ClearTriggerGroups() { groups_.clear(); }
    void ResetTriggers();

    // Fires, in path order, every enabled trigger of the enabled groups that a move from `from`
    // to `to` reaches (see SplineTrigger::Crosses): forward triggers on forward moves, backward
    // ones on backward moves; fire-once triggers that already fired are skipped and the others
    // are marked fired before their callback runs. Returns the number fired; `hits`, when given,
    // receives them. A move starting at the very start (forward) or end (backward) of the path
    // also counts a trigger exactly there.
    int CheckTriggers(double from, double to, std::vector<SplineTriggerHit>* hits = nullptr);
    // Same with an explicit choice of counting a trigger exactly at `from`.
    int CheckTriggers(double from, double to, bool includeStart, std::vector<SplineTriggerHit>* hits);

private:
    struct Segment {
        glm::dvec3 a{0.0}, b{0.0}, c{0.0}, d{0.0};  // p(t) = ((a t + b) t + c) t + d, t in [0, 1]
        glm::dvec3 Position(double t) const { return ((a * t + b) * t + c) * t + d; }
        glm::dvec3 Derivative(double t) const { return (3.0 * a * t + 2.0 * b) * t + c; }
    };

    void MarkDirty() { dirty_ = true; }
    void EnsureBuilt() const;
    void Build() const;
    size_t SegmentCount() const;
    size_t SegmentOf(double u, double& t) const;
    glm::dvec3 PositionAt(double u) const;
    glm::dvec3 DerivativeAt(double u) const;  // d position / d u
    double ArcLength(size_t segment, double t0, double t1) const;
    double DistanceAtParam(double u) const;
    double ParamAtDistance(double s) const;
    double ParamFromPercent(double percent) const;
    double PercentFromParam(double u) const;
    double ProjectParam(const glm::dvec3& q, double u0, double u1) const;

    std::vector<glm::vec3> points_;
    SplineType type_ = SplineType::CatmullRom;
    bool closed_ = false;
    float alpha_ = 0.5f;
    int samplesPerSegment_ = 16;
    SplinePercentMode mode_ = SplinePercentMode::Uniform;
    std::vector<SplineTriggerGroup> groups_;

    // Cache, rebuilt lazily (main thread only).
    mutable bool dirty_ = true;
    mutable std::vector<Segment> segments_;
    mutable std::vector<double> cumulative_;  // arc length at each table sample
    mutable std::vector<glm::dvec3> samples_;  // position at each table sample
    mutable size_t perSegment_ = 1;           // table samples per segment
    mutable double length_ = 0.0;

    struct Crossing {
        double percent;
        size_t group;
        size_t index;
    };
    std::vector<Crossing> crossings_;
    // The crossings being fired, one kept list per nesting of CheckTriggers (a callback may move
    // the path and check again), so a trigger crossed in play costs no allocation.
    std::deque<std::vector<Crossing>> firing_;  // a deque: growing it keeps the outer lists in place
    size_t firingDepth_ = 0;
};

}  // namespace engine
