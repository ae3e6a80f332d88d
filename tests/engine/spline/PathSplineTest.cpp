/*
 * Checks how PathSpline converts between percent, distance and position, on paths whose answers
 * can be worked out by hand. A percent runs from 0 to 1 and is a share of the path's length,
 * except in the test that switches to parametric mode. EvaluatePosition turns a percent into a
 * point, Project turns a point back into the nearest percent, and Travel moves a percent by a
 * distance. Linear paths mostly pin exact numbers, while smooth ones are mainly held to properties
 * such as passing through their points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "engine/spline/PathSpline.h"

using engine::PathSpline;
using engine::SplinePercentMode;
using engine::SplineType;

namespace {

// The tolerance applies to each axis by itself, not to the distance between the points.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Two legs of 10, first along +x and then along +z: 20 in all, with the corner at 0.5 and one unit
// worth 0.05.
PathSpline LPath(SplineType type = SplineType::Linear) {
    return PathSpline({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f}}, type);
}

}  // namespace

// ---- straight line ---------------------------------------------------------------------------

TEST(PathSpline, StraightLineLengthAndPositions) {
    // With evenly spaced points on one line the smooth curve falls onto the straight one, so both
    // types must give the same numbers.
    for (SplineType type : {SplineType::CatmullRom, SplineType::Linear}) {
        PathSpline line({{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}}, type);
        EXPECT_NEAR(line.Length(), 10.0, 1e-6);
        ExpectNear(line.EvaluatePosition(0.0), {0.0f, 0.0f, 0.0f});
        ExpectNear(line.EvaluatePosition(0.2), {2.0f, 0.0f, 0.0f});
        ExpectNear(line.EvaluatePosition(0.5), {5.0f, 0.0f, 0.0f});
        ExpectNear(line.EvaluatePosition(1.0), {10.0f, 0.0f, 0.0f});
        ExpectNear(line.EvaluateDirection(0.3), {1.0f, 0.0f, 0.0f});
        // The tangent is not a unit vector: it is the movement per whole percent range, here the
        // full length of 10.
        EXPECT_NEAR(glm::length(line.EvaluateTangent(0.3)), 10.0f, 1e-3f);
    }
}

TEST(PathSpline, PercentIsAFractionOfTheLengthEvenWithUnevenPoints) {
    // The segments measure 1, 1 and 8. Equal shares per segment would put point 1 at 1/3; by
    // length it lies at 1/10.
    PathSpline line({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}});
    EXPECT_NEAR(line.Length(), 10.0, 1e-5);
    for (double p = 0.0; p <= 1.0; p += 0.05) {
        EXPECT_NEAR(line.EvaluatePosition(p).x, static_cast<float>(10.0 * p), 2e-4f) << p;
    }
    EXPECT_NEAR(line.GetPointPercent(1), 0.1, 1e-6);
    EXPECT_NEAR(line.GetPointPercent(2), 0.2, 1e-6);
}

TEST(PathSpline, ProjectOntoAStraightLine) {
    PathSpline line({{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}});
    EXPECT_NEAR(line.Project({3.0f, 4.0f, 0.0f}), 0.3, 1e-6);
    EXPECT_NEAR(line.Project({7.5f, -2.0f, 9.0f}), 0.75, 1e-6);
    // Points beyond either end project onto that end, not onto the line's extension.
    EXPECT_NEAR(line.Project({15.0f, 2.0f, 0.0f}), 1.0, 1e-9);
    EXPECT_NEAR(line.Project({-5.0f, 2.0f, 0.0f}), 0.0, 1e-9);
    // Restricted to a range.
    EXPECT_NEAR(line.Project({8.0f, 1.0f, 0.0f}, 0.0, 0.5), 0.5, 1e-9);
    // The nearest point of the whole line is at 0.2, outside the range, so the range's start wins.
    EXPECT_NEAR(line.Project({2.0f, 1.0f, 0.0f}, 0.5, 1.0), 0.5, 1e-9);
}

// ---- L-shaped path ---------------------------------------------------------------------------

TEST(PathSpline, LinearLPath) {
    PathSpline path = LPath();
    EXPECT_NEAR(path.Length(), 20.0, 1e-9);
    ExpectNear(path.EvaluatePosition(0.25), {5.0f, 0.0f, 0.0f});
    ExpectNear(path.EvaluatePosition(0.5), {10.0f, 0.0f, 0.0f});
    // 0.75 of 20 is 15: 10 along the first leg and 5 into the second.
    ExpectNear(path.EvaluatePosition(0.75), {10.0f, 0.0f, 5.0f});
    ExpectNear(path.EvaluateDirection(0.25), {1.0f, 0.0f, 0.0f});
    ExpectNear(path.EvaluateDirection(0.75), {0.0f, 0.0f, 1.0f});
}

TEST(PathSpline, ProjectOntoAnLPath) {
    // The point (8, 0, 3) has its nearest point at (10, 0, 3), 13 units along the path, and 13 /
    // 20 = 0.65.
    PathSpline path = LPath();
    // Nearer to the second leg (distance 2) than to the first (distance 3).
    EXPECT_NEAR(path.Project({8.0f, 0.0f, 3.0f}), 0.65, 1e-9);
    EXPECT_NEAR(path.Project({5.0f, 0.0f, -2.0f}), 0.25, 1e-9);
    // Neither leg has a perpendicular foot here, so both end at the shared corner, 10 / 20.
    EXPECT_NEAR(path.Project({12.0f, 1.0f, -1.0f}), 0.5, 1e-9);  // outside the corner
    EXPECT_NEAR(path.Project({11.0f, 0.0f, 14.0f}), 1.0, 1e-9);
    // Only the first leg searched.
    EXPECT_NEAR(path.Project({8.0f, 0.0f, 3.0f}, 0.0, 0.5), 0.4, 1e-9);
    const auto sample = path.ProjectSample({8.0f, 0.0f, 3.0f});
    ExpectNear(sample.position, {10.0f, 0.0f, 3.0f});
    ExpectNear(sample.direction, {0.0f, 0.0f, 1.0f});
}

TEST(PathSpline, SmoothLPathPassesThroughItsPoints) {
    PathSpline path = LPath(SplineType::CatmullRom);
    for (size_t i = 0; i < path.PointCount(); ++i) {
        ExpectNear(path.EvaluatePosition(path.GetPointPercent(i)), path.GetPoint(i), 1e-3f);
    }
    // The rounded corner is a little shorter than two legs but longer than the diagonal.
    EXPECT_GT(path.Length(), 14.2);
    // The bound lies above 20 because a Catmull-Rom curve may swing outside its points; the lower
    // one sits just above the diagonal, about 14.14.
    EXPECT_LT(path.Length(), 21.0);
}

TEST(PathSpline, ProjectionOfPointsOnASmoothPathGivesTheirPercent) {
    // The round trip needs a path that does not cross itself, as a crossing point would have two
    // valid percents.
    PathSpline path({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f}, {0.0f, 2.0f, 14.0f},
                     {-6.0f, 0.0f, 3.0f}});
    for (int i = 0; i <= 40; ++i) {
        const double p = i / 40.0;
        EXPECT_NEAR(path.Project(path.EvaluatePosition(p)), p, 1e-5) << p;
    }
}

TEST(PathSpline, ProjectionOfAPointOffThePathIsPerpendicular) {
    PathSpline path = LPath(SplineType::CatmullRom);
    for (const glm::vec3 q : {glm::vec3(6.0f, 0.0f, -3.0f), glm::vec3(13.0f, 0.0f, 6.0f), glm::vec3(7.0f, 0.0f, 2.0f)}) {
        const double p = path.Project(q);
        // The nearest point must lie strictly inside the path, since at an open end the line to it
        // need not be perpendicular.
        ASSERT_GT(p, 0.0);
        ASSERT_LT(p, 1.0);
        const glm::vec3 at = path.EvaluatePosition(p);
        // Both vectors have length 1, so the dot product is the cosine of the angle, and 0 means a
        // right angle.
        EXPECT_NEAR(glm::dot(glm::normalize(q - at), path.EvaluateDirection(p)), 0.0f, 1e-4f);
        // And no sampled point is nearer.
        for (int i = 0; i <= 1000; ++i) {
            // A right angle also occurs at a merely local nearest point; comparing with 1001
            // samples rules that out.
            EXPECT_GE(glm::length(path.EvaluatePosition(i / 1000.0) - q), glm::length(at - q) - 1e-4f);
        }
    }
}

// ---- length and travel -------------------------------------------------------------------

TEST(PathSpline, LengthOfACircularArc) {
    // 17 points on a quarter circle of radius 10, whose true length is 5 pi, about 15.708. The
    // middle of the arc lies at 45 degrees (0.78539816 rad).
    std::vector<glm::vec3> pts;
    for (int i = 0; i <= 16; ++i) {
        const float a = 3.14159265f * 0.5f * static_cast<float>(i) / 16.0f;
        pts.emplace_back(10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a));
    }
    PathSpline arc(pts);
    EXPECT_NEAR(arc.Length(), 5.0 * 3.14159265358979, 5e-3);
    EXPECT_NEAR(glm::length(arc.EvaluatePosition(0.5)), 10.0f, 1e-3f);
    ExpectNear(arc.EvaluatePosition(0.5), glm::vec3(std::cos(0.78539816f), 0.0f, std::sin(0.78539816f)) * 10.0f,
               1e-2f);
}

TEST(PathSpline, CalculateLengthBetweenPercents) {
    PathSpline path = LPath();
    EXPECT_NEAR(path.CalculateLength(), 20.0, 1e-9);
    EXPECT_NEAR(path.CalculateLength(0.25, 0.75), 10.0, 1e-9);
    // The order of the two percents does not matter: the result is a length without a sign.
    EXPECT_NEAR(path.CalculateLength(0.75, 0.25), 10.0, 1e-9);
    EXPECT_NEAR(path.CalculateLength(0.5, 0.5), 0.0, 1e-12);
}

TEST(PathSpline, TravelWalksADistance) {
    PathSpline path = LPath();
    EXPECT_NEAR(path.Travel(0.0, 13.0), 0.65, 1e-9);
    EXPECT_NEAR(path.Travel(0.65, -3.0), 0.5, 1e-9);
    // 0.9 is 18 units in, and 5 more would pass the end at 20. An open path stops at its ends, in
    // both directions.
    EXPECT_DOUBLE_EQ(path.Travel(0.9, 5.0), 1.0);
    EXPECT_DOUBLE_EQ(path.Travel(0.5, -15.0), 0.0);
    ExpectNear(path.EvaluatePosition(path.Travel(0.0, 13.0)), {10.0f, 0.0f, 3.0f});
}

TEST(PathSpline, TravelOnASmoothPathMatchesItsLength) {
    PathSpline path({{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 1.0f}, {4.0f, 0.0f, 8.0f}, {12.0f, 1.0f, 9.0f}});
    const double total = path.Length();
    double p = 0.0;
    // Ten steps of a tenth of the length each must end at 1. Every step starts from the last
    // result, so errors would add up and show in the final check.
    for (int i = 0; i < 10; ++i) {
        const double next = path.Travel(p, total / 10.0);
        EXPECT_NEAR(path.CalculateLength(p, next), total / 10.0, 1e-6);
        p = next;
    }
    EXPECT_NEAR(p, 1.0, 1e-9);
}

TEST(PathSpline, ClosedPathWraps) {
    // The last argument closes the path, which adds a fourth side from the last point back to the
    // first: 4 x 10 = 40.
    PathSpline square({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f}},
                      SplineType::Linear, true);
    EXPECT_NEAR(square.Length(), 40.0, 1e-9);
    ExpectNear(square.EvaluatePosition(1.0), square.EvaluatePosition(0.0));
    // 0.875 of 40 is 35, so 5 units into the closing side, halfway between (0, 0, 10) and the
    // origin.
    ExpectNear(square.EvaluatePosition(0.875), {0.0f, 0.0f, 5.0f});
    // 36 + 8 = 44 wraps to 4, and 4 / 40 = 0.1; the next line runs the same way backwards.
    EXPECT_NEAR(square.Travel(0.9, 8.0), 0.1, 1e-9);
    EXPECT_NEAR(square.Travel(0.1, -8.0), 0.9, 1e-9);
    EXPECT_NEAR(square.Project({-1.0f, 0.0f, 5.0f}), 0.875, 1e-9);

    PathSpline ring({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f}},
                    SplineType::CatmullRom, true);
    ExpectNear(ring.EvaluatePosition(1.0), ring.EvaluatePosition(0.0));
    // Smooth across the seam.
    const glm::vec3 before = ring.EvaluateDirection(0.9999), after = ring.EvaluateDirection(0.0001);
    // Above 0.999 the two directions differ by less than about 2.6 degrees, so there is no corner
    // at the seam.
    EXPECT_GT(glm::dot(before, after), 0.999f);
}

TEST(PathSpline, ParametricPercentGivesEachSegmentAnEqualShare) {
    PathSpline path({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}}, SplineType::Linear);
    // The segments measure 1 and 9, yet each now takes half of the percent range, so percent and
    // distance no longer grow at one rate.
    path.SetPercentMode(SplinePercentMode::Parametric);
    EXPECT_NEAR(path.GetPointPercent(1), 0.5, 1e-12);
    ExpectNear(path.EvaluatePosition(0.5), {1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(path.CalculateLength(0.0, 0.5), 1.0, 1e-9);
    // 5.5 units are the first segment (1) plus 4.5 of the 9 in the second, so 0.5 + 0.25 = 0.75.
    EXPECT_NEAR(path.Travel(0.0, 5.5), 0.75, 1e-9);
    EXPECT_NEAR(path.DistanceToPercent(path.PercentToDistance(0.3)), 0.3, 1e-9);
}

TEST(PathSpline, CacheIsRebuiltWhenPointsChange) {
    PathSpline path = LPath();
    // Reading the length fills the cache before the next change. The edits that follow must show
    // in the next Length without a call to Rebuild.
    EXPECT_NEAR(path.Length(), 20.0, 1e-9);
    path.SetPoint(2, {10.0f, 0.0f, 20.0f});
    EXPECT_NEAR(path.Length(), 30.0, 1e-9);
    path.AddPoint({0.0f, 0.0f, 20.0f});
    EXPECT_NEAR(path.Length(), 40.0, 1e-9);
    // The path loses its first leg of 10. The insert below restores it, which gives the 40 that
    // the smooth length is compared with.
    path.RemovePoint(0);
    EXPECT_NEAR(path.Length(), 30.0, 1e-9);
    path.InsertPoint(0, {0.0f, 0.0f, 0.0f});
    path.SetType(SplineType::CatmullRom);
    EXPECT_GT(std::abs(path.Length() - 40.0), 0.1);  // the curve rounds (and bulges at) the corners
    path.SetType(SplineType::Linear);
    // Closing adds the side from (0, 0, 20) back to the origin, 20 units on top of 40.
    path.SetClosed(true);
    EXPECT_NEAR(path.Length(), 60.0, 1e-9);
    path.Rebuild();
    EXPECT_NEAR(path.Length(), 60.0, 1e-9);
}

TEST(PathSpline, DegeneratePaths) {
    PathSpline empty;
    EXPECT_EQ(empty.Length(), 0.0);
    ExpectNear(empty.EvaluatePosition(0.5), glm::vec3(0.0f));
    EXPECT_EQ(empty.Project({1.0f, 2.0f, 3.0f}), 0.0);
    // With no length to walk along, the percent comes back unchanged.
    EXPECT_EQ(empty.Travel(0.3, 5.0), 0.3);

    PathSpline one({{1.0f, 2.0f, 3.0f}});
    ExpectNear(one.EvaluatePosition(0.7), {1.0f, 2.0f, 3.0f});
    // A single point has no direction, so the result is a zero vector instead of the NaN that
    // normalising zero would give.
    ExpectNear(one.EvaluateDirection(0.7), glm::vec3(0.0f));

    // The doubled points make segments of zero length at both ends, where dividing by the length
    // would give NaN. They take no share of the percent, so x is still 4p.
    PathSpline dup({{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}});
    EXPECT_NEAR(dup.Length(), 4.0, 1e-6);
    for (double p = 0.0; p <= 1.0; p += 0.1) {
        const glm::vec3 v = dup.EvaluatePosition(p);
        EXPECT_FALSE(std::isnan(v.x));
        EXPECT_NEAR(v.x, static_cast<float>(4.0 * p), 1e-3f);
    }
    // Percent 0 sits on the zero-length segment, so the direction has to come from the part that
    // really moves.
    ExpectNear(dup.EvaluateDirection(0.0), {1.0f, 0.0f, 0.0f});
}
