/*
 * Finds the outline of nearby surfaces with inward sphere casts and cuts a line out of it around a
 * chosen point. Finder::Place prepares a slice by setting its position, rotation, BestHitPoint and
 * left and right shares, but does not solve it, so Solve has to run afterwards to see those
 * values. Solve rebuilds the lists that GetLinePosition, HitColliders and DrawGizmos read. Some
 * lists have an entry per ray and others an entry per hit, so they cannot share an index.
 */
#include "effects/SurfaceSlice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Bounds.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace {
void Cross(std::vector<engine::DebugLine>& out, const glm::vec3& p, float r, const glm::vec4& c) {
    out.push_back({p - glm::vec3(r, 0, 0), p + glm::vec3(r, 0, 0), c});
    out.push_back({p - glm::vec3(0, r, 0), p + glm::vec3(0, r, 0), c});
    out.push_back({p - glm::vec3(0, 0, r), p + glm::vec3(0, 0, r), c});
}
}  // namespace

// The defaults are one shared object, so a slice without a Config still solves and draws.
const SurfaceSliceConfig& SurfaceSlice::Cfg() const {
    static const SurfaceSliceConfig defaults;
    return Config ? *Config : defaults;
}

void SurfaceSlice::Solve() {
    const SurfaceSliceConfig& c = Cfg();
    solved = false;
    surfacePoints.clear();
    surfaceColliders.clear();
    rayStarts.clear();
    rayHit.clear();
    linePoints.clear();
    linePointsLeft.clear();
    linePointsRight.clear();
    lineColliders.clear();
    // Leaves the slice unsolved with its lists empty, so results of an earlier solve cannot be
    // read by mistake. The check on Rays also guards the division below.
    if (c.Rays <= 0 || !std::isfinite(CastRadius) || CastRadius <= 0.0f) return;
    // Outline: each ray runs from the ring towards the centre; the last repeats the first.
    engine::Transform& t = GetTransform();
    glm::vec3 centre = t.Position();
    for (int i = 0; i <= c.Rays; ++i) {
        float a = float(i) * glm::two_pi<float>() / float(c.Rays);
        // The ring lies in the object's local XY plane and starts at local +Y. With Rays = 4 the
        // angles are 0, 90, 180, 270 and 360 degrees, which makes five casts.
        glm::vec3 o = t.TransformPoint({std::sin(a) * CastRadius, std::cos(a) * CastRadius, 0.0f});
        glm::vec3 dir = centre - o;
        float len = glm::length(dir);
        rayStarts.push_back(o);
        engine::RaycastHit hit;
        bool got = len > 1e-6f && engine::Physics::SphereCast(o, c.SphereCastRadius, dir / len, hit, CastRadius, c.HitMask,
                                                             engine::QueryTriggerInteraction::Ignore);
        // Starts and flags are stored for every ray, while points and colliders are stored only
        // for hits; DrawGizmos depends on this difference.
        rayHit.push_back(got ? 1 : 0);
        if (!got) continue;
        // Bias moves the point off the surface along its normal. Points and colliders are pushed
        // together so that one index fits both.
        surfacePoints.push_back(hit.point + hit.normal * c.Bias);
        surfaceColliders.push_back(hit.collider);
    }
    // One point has no neighbour to walk to. The slice stays unsolved here even though
    // surfacePoints may hold that point.
    if (surfacePoints.size() < 2) return;
    size_t n = surfacePoints.size();
    size_t k = 0;
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < n; ++i) {
        float d = glm::distance(surfacePoints[i], BestHitPoint);
        // The strict comparison keeps the lowest index on a tie, as happens when the first and
        // last rays hit the same spot.
        if (d < best) {
            best = d;
            k = i;
        }
    }
    // Wraps an index round the closed outline in both directions. The extra n is needed because %
    // keeps the sign of a negative number: with n = 5, -1 becomes 4.
    auto at = [n](long long j) { return size_t(((j % (long long)n) + (long long)n) % (long long)n); };
    // Caps the walk at 999 steps or more. Without a cap, an outline whose points coincide would
    // never use up the budget.
    long long steps = (long long)std::max<size_t>(n, 1000) - 1;
    // Walks the outline from the nearest point in pairs, paying for the distance inside each pair.
    // From k = 3 going right it adds 3 and 4, then 5 and 6; the stretch from 4 to 5 is not
    // charged. With a budget of 1 and pairs 0.4 long, two pairs fit and the third is refused,
    // since only 0.2 is left.
    auto walk = [&](float budget, int dir, std::vector<glm::vec3>& pts, std::vector<engine::Ref<engine::Collider>>& cols) {
        long long j = (long long)k;
        for (long long s = 0; s < steps && budget > 0.0f; ++s) {
            size_t a = at(j), b = at(j + dir);
            float d = glm::distance(surfacePoints[a], surfacePoints[b]);
            if (d > budget) break;
            pts.push_back(surfacePoints[a]);
            pts.push_back(surfacePoints[b]);
            cols.push_back(surfaceColliders[a]);
            cols.push_back(surfaceColliders[b]);
            budget -= d;
            j += 2 * dir;
        }
    };
    std::vector<engine::Ref<engine::Collider>> leftCols, rightCols;
    // A LineLength of 2 with both shares at 0.5 gives each side a budget of 1.
    walk(LineLength * RightPercent, 1, linePointsRight, rightCols);
    walk(LineLength * LeftPercent, -1, linePointsLeft, leftCols);
    // The left walk runs outwards from the nearest point, so it is reversed to make one line from
    // the far left to the far right. When both sides have points, the nearest point appears twice
    // in the middle. Colliders are joined the same way to keep their indices matched with
    // linePoints.
    linePoints.assign(linePointsLeft.rbegin(), linePointsLeft.rend());
    linePoints.insert(linePoints.end(), linePointsRight.begin(), linePointsRight.end());
    lineColliders.assign(leftCols.rbegin(), leftCols.rend());
    lineColliders.insert(lineColliders.end(), rightCols.begin(), rightCols.end());
    // Smoothing moves only the joined line; the left and right lists and the surface points keep
    // their raw positions.
    if (c.LineSmoothing > 0) NoiseReduction(linePoints, c.LineSmoothing);
    // Solved does not mean a line was found: if the first pair on each side is longer than its
    // budget, linePoints is empty.
    solved = true;
}

glm::vec3 SurfaceSlice::GetLinePosition(float percent) const {
    if (!solved) throw std::logic_error(kSolveFirst);
    if (linePoints.empty()) return BestHitPoint;
    // The share counts points, not distance. With 5 points, 0.6 gives f = 2.4, which is 40% of the
    // way from point 2 to point 3. Below 0 the result is the first point, above 1 the last.
    float f = float(linePoints.size() - 1) * percent;
    size_t lo = size_t(std::max(0.0f, std::floor(f)));
    size_t hi = size_t(std::max(0.0f, std::ceil(f)));
    if (lo >= linePoints.size()) return linePoints.back();
    if (hi >= linePoints.size()) return linePoints.back();
    return glm::mix(linePoints[lo], linePoints[hi], f - std::floor(f));
}

// Gives one entry per line point in the same order, so a collider touched by several points is
// repeated.
std::vector<engine::Collider*> SurfaceSlice::HitColliders() const {
    std::vector<engine::Collider*> out;
    for (const auto& c : lineColliders) out.push_back(c.Get());
    return out;
}

// The first point never moves, and the window leaves out i + severity itself. With severity 1, the
// values 0, 4, 8 become 0, 2, 5: the last is the mean of the already smoothed 2 and 8. Severity
// must be at least 1, since 0 leaves an empty window and divides by zero.
void SurfaceSlice::NoiseReduction(std::vector<glm::vec3>& points, int severity) {
    int count = int(points.size());
    for (int i = 1; i < count; ++i) {
        int from = std::max(0, i - severity), to = std::min(i + severity, count);
        glm::vec3 sum(0.0f);
        for (int j = from; j < to; ++j) sum += points[size_t(j)];
        points[size_t(i)] = sum / float(to - from);
    }
}

void SurfaceSlice::DrawGizmos(std::vector<engine::DebugLine>& out) const {
    if (!solved) return;
    const SurfaceSliceConfig& c = Cfg();
    if (c.DrawSurfaceHitPoints)
        for (const auto& p : surfacePoints) Cross(out, p, c.SurfaceHitRadius, c.SurfaceHitColor);
    if (c.DrawLine)
        for (size_t i = 1; i < linePoints.size(); ++i) out.push_back({linePoints[i - 1], linePoints[i], c.LineColor});
    if (c.DrawClosestPoint && !surfacePoints.empty()) {
        auto it = std::min_element(surfacePoints.begin(), surfacePoints.end(), [&](const glm::vec3& a, const glm::vec3& b) {
            return glm::distance(a, BestHitPoint) < glm::distance(b, BestHitPoint);
        });
        Cross(out, *it, c.SurfaceHitRadius * 1.5f, c.ClosestPointColor);
    }
    glm::vec3 centre = GetTransform().Position();
    // Counts hits so that a ray can find its surface point. For the flags 1, 0, 1 the third ray
    // uses surfacePoints[1], so h must advance on a hit even when rays are not drawn.
    size_t h = 0;
    for (size_t i = 0; i < rayStarts.size(); ++i) {
        glm::vec3 dir = glm::normalize(centre - rayStarts[i]);
        if (rayHit[i]) {
            if (c.DrawRays && h < surfacePoints.size()) out.push_back({rayStarts[i], surfacePoints[h], c.RaysColor});
            ++h;
        } else if (c.DrawEmptyRays) {
            out.push_back({rayStarts[i], rayStarts[i] + dir * CastRadius, c.EmptyRaysColor});
        }
    }
    Cross(out, BestHitPoint, c.SurfaceHitRadius * 2.0f, glm::vec4(1.0f));
}

bool Finder::Place(std::vector<engine::DebugLine>* out) {
    if (rayCount <= 0) return false;
    engine::Transform& t = GetTransform();
    glm::vec3 right = t.Right(), fwd = t.Forward(), pos = t.Position();
    bool any = false;
    engine::Bounds merged;
    float nearest = std::numeric_limits<float>::infinity();
    int nearestIndex = 0;
    glm::vec3 nearestPoint(0.0f);
    for (int i = 0; i < rayCount; ++i) {
        // The rays are parallel and spread along the right axis. With 10 rays over a length of 10
        // they start at -5, -4 and so on up to 4, so none starts at the far end.
        glm::vec3 o = pos + right * (length / float(rayCount)) * float(i) - right * length * 0.5f;
        engine::RaycastHit hit;
        bool got = engine::Physics::Raycast(o, fwd, hit, rayLength, engine::Physics::AllLayers, engine::QueryTriggerInteraction::Ignore);
        if (out) out->push_back({o, got ? hit.point : o + fwd * rayLength, got ? glm::vec4(1, 1, 0, 1) : glm::vec4(0.6f, 0.6f, 0.6f, 1)});
        if (!got) continue;
        engine::Bounds b = hit.collider ? hit.collider->GetBounds() : engine::Bounds(hit.point, glm::vec3(0.0f));
        // The first box replaces the default one instead of growing it, which keeps the origin out
        // of the merged box.
        if (!any) merged = b;
        else merged.Encapsulate(b);
        any = true;
        if (hit.distance < nearest) {
            nearest = hit.distance;
            nearestIndex = i;
            nearestPoint = hit.point;
        }
    }
    // Without a slice the result still tells whether a ray hit, but the merged box is not drawn.
    if (!any || !Slice) return any;
    // The two shares add up to 1: if ray 3 of 10 is nearest, left gets 0.3 and right 0.7.
    Slice->LeftPercent = float(nearestIndex) / float(rayCount);
    Slice->RightPercent = 1.0f - float(nearestIndex) / float(rayCount);
    if (out) {
        glm::vec3 mn = merged.Min(), mx = merged.Max();
        for (int e = 0; e < 12; ++e) {
            // The box's twelve edges.
            static const int a[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
            // The bits of a corner number choose min or max for x, y and z: corner 5 is max x, min
            // y, max z. Each edge joins two corners that differ in one bit.
            auto corner = [&](int k) { return glm::vec3(k & 1 ? mx.x : mn.x, k & 2 ? mx.y : mn.y, k & 4 ? mx.z : mn.z); };
            out->push_back({corner(a[e][0]), corner(a[e][1]), glm::vec4(0, 1, 1, 1)});
        }
    }
    engine::Transform& st = Slice->GetTransform();
    st.SetPosition({merged.center.x, nearestPoint.y, merged.center.z});
    // The quarter turn about x lays the slice's ring in the finder's own XZ plane, so it is level
    // when the finder stands upright.
    st.SetRotation(t.Rotation() * glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
    Slice->BestHitPoint = nearestPoint;
    return true;
}

static engine::TypeBuilder<SurfaceSliceConfig> g_sliceConfigType = engine::TypeBuilder<SurfaceSliceConfig>("SurfaceSliceConfig")
                                                                       .Base<engine::Asset>()
                                                                       .Field("Rays", &SurfaceSliceConfig::Rays)
                                                                       .Field("SphereCastRadius", &SurfaceSliceConfig::SphereCastRadius)
                                                                       .Field("Bias", &SurfaceSliceConfig::Bias)
                                                                       .Field("LineSmoothing", &SurfaceSliceConfig::LineSmoothing)
                                                                       .Field("HitMask", &SurfaceSliceConfig::HitMask)
                                                                       .Field("DrawLine", &SurfaceSliceConfig::DrawLine)
                                                                       .Field("LineColor", &SurfaceSliceConfig::LineColor)
                                                                       .Field("DrawSurfaceHitPoints", &SurfaceSliceConfig::DrawSurfaceHitPoints)
                                                                       .Field("SurfaceHitColor", &SurfaceSliceConfig::SurfaceHitColor)
                                                                       .Field("SurfaceHitRadius", &SurfaceSliceConfig::SurfaceHitRadius)
                                                                       .Field("DrawRays", &SurfaceSliceConfig::DrawRays)
                                                                       .Field("RaysColor", &SurfaceSliceConfig::RaysColor)
                                                                       .Field("DrawEmptyRays", &SurfaceSliceConfig::DrawEmptyRays)
                                                                       .Field("EmptyRaysColor", &SurfaceSliceConfig::EmptyRaysColor)
                                                                       .Field("DrawClosestPoint", &SurfaceSliceConfig::DrawClosestPoint)
                                                                       .Field("ClosestPointColor", &SurfaceSliceConfig::ClosestPointColor);
// Only the inputs are registered; the lists and the solved flag come from Solve.
static engine::TypeBuilder<SurfaceSlice> g_sliceType = engine::TypeBuilder<SurfaceSlice>("SurfaceSlice")
                                                           .Base<engine::Component>()
                                                           .Field("Config", &SurfaceSlice::Config)
                                                           .Field("BestHitPoint", &SurfaceSlice::BestHitPoint)
                                                           .Field("LeftPercent", &SurfaceSlice::LeftPercent)
                                                           .Field("RightPercent", &SurfaceSlice::RightPercent)
                                                           .Field("LineLength", &SurfaceSlice::LineLength)
                                                           .Field("CastRadius", &SurfaceSlice::CastRadius);
static engine::TypeBuilder<Finder> g_finderType = engine::TypeBuilder<Finder>("Finder")
                                                      .Base<engine::Component>()
                                                      .Field("rayCount", &Finder::rayCount)
                                                      .Field("length", &Finder::length)
                                                      .Field("rayLength", &Finder::rayLength)
                                                      .Field("Slice", &Finder::Slice);
