/*
 * Evaluates a path through control points, made of straight or cubic segments, and fires triggers
 * passed along it. Three coordinates are in play: the parameter u gives every segment an equal
 * share of 0 to 1, a distance is arc length from the start, and a percent is a share of u or of
 * the length, depending on mode_. Build turns the points into segments_ and into tables of length
 * and position that the conversions search. Edits call MarkDirty and queries go through
 * EnsureBuilt, while inner helpers such as PositionAt rely on built tables. Queries are const yet
 * may write this cache.
 */
#include "engine/spline/PathSpline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace engine {

namespace {

constexpr double kEps = 1e-12;

double Clamp01(double v) {
    if (!(v > 0.0)) return 0.0;  // NaN -> 0
    return v > 1.0 ? 1.0 : v;
}

// 5-point Gauss-Legendre on [-1, 1].
constexpr double kGaussX[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                               0.9061798459386640};
// Paired with kGaussX index by index. The weights add up to 2, the width of [-1, 1], so ArcLength
// scales its sum by half the interval.
constexpr double kGaussW[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                               0.2369268850561891};

}  // namespace

PathSpline::PathSpline(std::vector<glm::vec3> points, SplineType type, bool closed)
    : points_(std::move(points)), type_(type), closed_(closed) {}

void PathSpline::SetPoints(std::vector<glm::vec3> points) {
    points_ = std::move(points);
    MarkDirty();
}

// An index out of range throws from at(), unlike InsertPoint, which appends, and RemovePoint,
// which does nothing.
void PathSpline::SetPoint(size_t index, const glm::vec3& point) {
    points_.at(index) = point;
    MarkDirty();
}

void PathSpline::AddPoint(const glm::vec3& point) {
    points_.push_back(point);
    MarkDirty();
}

void PathSpline::InsertPoint(size_t index, const glm::vec3& point) {
    if (index > points_.size()) index = points_.size();
    points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(index), point);
    MarkDirty();
}

void PathSpline::RemovePoint(size_t index) {
    if (index >= points_.size()) return;
    points_.erase(points_.begin() + static_cast<std::ptrdiff_t>(index));
    MarkDirty();
}

void PathSpline::ClearPoints() {
    points_.clear();
    MarkDirty();
}

void PathSpline::SetClosed(bool closed) {
    if (closed_ != closed) MarkDirty();
    closed_ = closed;
}

void PathSpline::SetType(SplineType type) {
    if (type_ != type) MarkDirty();
    type_ = type;
}

void PathSpline::SetAlpha(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha_ != alpha) MarkDirty();
    alpha_ = alpha;
}

// No MarkDirty: the tables hold lengths and positions by parameter, and mode_ only decides how a
// percent is converted when a query runs.
void PathSpline::SetPercentMode(SplinePercentMode mode) { mode_ = mode; }

void PathSpline::SetSamplesPerSegment(int samples) {
    samples = std::clamp(samples, 1, 1024);
    if (samplesPerSegment_ != samples) MarkDirty();
    samplesPerSegment_ = samples;
}

void PathSpline::Rebuild() {
    dirty_ = true;
    EnsureBuilt();
}

// ---- cache ---------------------------------------------------------------------------------

size_t PathSpline::SegmentCount() const {
    const size_t n = points_.size();
    if (n < 2) return 0;
    return closed_ ? n : n - 1;
}

void PathSpline::EnsureBuilt() const {
    if (dirty_) Build();
}

void PathSpline::Build() const {
    dirty_ = false;
    segments_.clear();
    cumulative_.clear();
    samples_.clear();
    length_ = 0.0;
    const size_t n = points_.size();
    const size_t count = SegmentCount();
    if (count == 0) {
        perSegment_ = 1;
        return;
    }
    auto P = [&](long i) -> glm::dvec3 { return glm::dvec3(points_[static_cast<size_t>(i)]); };
    const long ln = static_cast<long>(n);
    segments_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const long i1 = static_cast<long>(i);
        const long i2 = (i1 + 1) % ln;
        const glm::dvec3 p1 = P(i1), p2 = P(i2);
        Segment& seg = segments_[i];
        if (type_ == SplineType::Linear) {
            seg.c = p2 - p1;
            seg.d = p1;
            continue;
        }
        glm::dvec3 p0, p3;
        if (closed_) {
            // ln is added because % keeps the sign of a negative left side: with four points,
            // segment 0 takes point (0 - 1 + 4) % 4 = 3 as its predecessor.
            p0 = P((i1 - 1 + ln) % ln);
            p3 = P((i1 + 2) % ln);
        } else {
            // An open end has no outer neighbour, so p2 is mirrored through p1: points at 0 and 3
            // give p0 = -3. The start tangent m1 then works out as p2 - p1.
            p0 = i1 == 0 ? 2.0 * p1 - p2 : P(i1 - 1);
            p3 = i1 + 2 >= ln ? 2.0 * p2 - p1 : P(i1 + 2);
        }
        const double alpha = static_cast<double>(alpha_);
        // Knot spacing is distance to the power alpha, as in a non-uniform Catmull-Rom spline:
        // points 4 apart are 2 knots apart at alpha 0.5, and 1 apart at alpha 0 whatever their
        // distance.
        double d12 = std::pow(glm::length(p2 - p1), alpha);
        if (glm::length(p2 - p1) < kEps) {
            seg.d = p1;  // coincident points: a segment of no length
            continue;
        }
        // A coinciding neighbour would give a spacing of 0 for alpha above 0, and a division by it
        // below; d12 keeps the divisor usable while the tiny difference adds next to nothing.
        double d01 = glm::length(p1 - p0) < kEps ? d12 : std::pow(glm::length(p1 - p0), alpha);
        double d23 = glm::length(p3 - p2) < kEps ? d12 : std::pow(glm::length(p3 - p2), alpha);
        glm::dvec3 m1 = (p1 - p0) / d01 - (p2 - p0) / (d01 + d12) + (p2 - p1) / d12;
        glm::dvec3 m2 = (p2 - p1) / d12 - (p3 - p1) / (d12 + d23) + (p3 - p2) / d23;
        // m1 and m2 are per knot unit; times d12 they are per unit of t, which runs from 0 to 1
        // over the segment.
        m1 *= d12;
        m2 *= d12;
        // A cubic Hermite curve expanded into coefficients: the four sum to p2, so the segment
        // ends where the next one starts.
        seg.a = 2.0 * p1 - 2.0 * p2 + m1 + m2;
        seg.b = -3.0 * p1 + 3.0 * p2 - 2.0 * m1 - m2;
        seg.c = m1;
        seg.d = p1;
    }
    perSegment_ = type_ == SplineType::Linear ? 1 : static_cast<size_t>(samplesPerSegment_);
    const size_t total = count * perSegment_;
    // The tables hold interval ends: 3 segments of 10 samples make 30 intervals and 31 entries,
    // with entry j at u = j / 30.
    cumulative_.resize(total + 1);
    samples_.resize(total + 1);
    cumulative_[0] = 0.0;
    samples_[0] = segments_[0].Position(0.0);
    const double step = 1.0 / static_cast<double>(perSegment_);
    for (size_t j = 0; j < total; ++j) {
        const size_t s = j / perSegment_;
        const double t0 = static_cast<double>(j % perSegment_) * step;
        // The last interval ends at exactly 1.0 because t0 + step can miss it by rounding, which
        // would leave a gap before the next segment.
        const double t1 = (j % perSegment_ + 1 == perSegment_) ? 1.0 : t0 + step;
        cumulative_[j + 1] = cumulative_[j] + ArcLength(s, t0, t1);
        samples_[j + 1] = segments_[s].Position(t1);
    }
    length_ = cumulative_[total];
}

// Needs at least one segment, or count - 1 wraps around. With 4 segments u = 0.625 gives x = 2.5,
// so segment 2 at t = 0.5; u = 1 is moved from segment 4 to the end of segment 3.
size_t PathSpline::SegmentOf(double u, double& t) const {
    const size_t count = segments_.size();
    const double x = Clamp01(u) * static_cast<double>(count);
    size_t i = static_cast<size_t>(std::floor(x));
    if (i >= count) i = count - 1;
    t = std::clamp(x - static_cast<double>(i), 0.0, 1.0);
    return i;
}

glm::dvec3 PathSpline::PositionAt(double u) const {
    if (segments_.empty()) return points_.empty() ? glm::dvec3(0.0) : glm::dvec3(points_[0]);
    double t = 0.0;
    const size_t i = SegmentOf(u, t);
    return segments_[i].Position(t);
}

glm::dvec3 PathSpline::DerivativeAt(double u) const {
    if (segments_.empty()) return glm::dvec3(0.0);
    double t = 0.0;
    const size_t i = SegmentOf(u, t);
    // t runs count times as fast as u, so the chain rule multiplies by the number of segments.
    return segments_[i].Derivative(t) * static_cast<double>(segments_.size());
}

double PathSpline::ArcLength(size_t segment, double t0, double t1) const {
    if (t1 <= t0) return 0.0;
    const Segment& s = segments_[segment];
    if (type_ == SplineType::Linear) return glm::length(s.c) * (t1 - t0);
    // Integrates the speed at five points moved from [-1, 1] to [t0, t1]. For cubics this is an
    // approximation, which more samples per segment improve by shortening the intervals.
    const double half = 0.5 * (t1 - t0), mid = 0.5 * (t1 + t0);
    double sum = 0.0;
    for (int k = 0; k < 5; ++k) sum += kGaussW[k] * glm::length(s.Derivative(mid + half * kGaussX[k]));
    return sum * half;
}

double PathSpline::DistanceAtParam(double u) const {
    if (segments_.empty()) return 0.0;
    u = Clamp01(u);
    if (u >= 1.0) return length_;
    const size_t total = cumulative_.size() - 1;
    const double x = u * static_cast<double>(total);
    size_t j = static_cast<size_t>(std::floor(x));
    if (j >= total) j = total - 1;
    const size_t seg = j / perSegment_;
    const double k = static_cast<double>(perSegment_);
    const double t0 = static_cast<double>(j % perSegment_) / k;
    // With perSegment_ 10, x = 25.5 lies in interval 25: segment 2, t0 = 0.5, t = 0.55. The lower
    // bound t0 absorbs rounding that would put t just before the interval.
    const double t = std::clamp(x / k - static_cast<double>(seg), t0, 1.0);
    return cumulative_[j] + ArcLength(seg, t0, t);
}

double PathSpline::ParamAtDistance(double s) const {
    if (segments_.empty() || !(length_ > 0.0)) return 0.0;
    if (!(s > 0.0)) return 0.0;
    if (s >= length_) return 1.0;
    const size_t total = cumulative_.size() - 1;
    // Steps back from the first entry above s, so equal entries left by zero-length segments are
    // passed over: in {0, 2, 2, 5} a distance of 2 picks the interval from 2 to 5.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), s);
    size_t j = static_cast<size_t>(it - cumulative_.begin());
    j = j == 0 ? 0 : j - 1;
    if (j >= total) j = total - 1;
    const size_t seg = j / perSegment_;
    const double step = 1.0 / static_cast<double>(perSegment_);
    const double t0 = static_cast<double>(j % perSegment_) * step;
    const double t1 = (j % perSegment_ + 1 == perSegment_) ? 1.0 : t0 + step;
    const double span = cumulative_[j + 1] - cumulative_[j];
    const double target = s - cumulative_[j];
    double t = t0;
    if (span > 0.0) {
        t = t0 + (t1 - t0) * std::clamp(target / span, 0.0, 1.0);
        if (type_ != SplineType::Linear) {
            // Newton on arc length, kept inside the table interval.
            double lo = t0, hi = t1;
            for (int iter = 0; iter < 12; ++iter) {
                const double f = ArcLength(seg, t0, t) - target;
                if (std::abs(f) <= 1e-12 * std::max(1.0, length_)) break;
                if (f > 0.0) hi = t;
                else lo = t;
                const double d = glm::length(segments_[seg].Derivative(t));
                // Speed is the derivative of arc length, so f / d is the Newton correction. Where
                // the speed is near zero, or the step would leave the bracket narrowed above, the
                // midpoint is taken instead.
                double next = d > kEps ? t - f / d : 0.5 * (lo + hi);
                if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
                t = next;
            }
        }
    }
    return (static_cast<double>(seg) + t) / static_cast<double>(segments_.size());
}

double PathSpline::ParamFromPercent(double percent) const {
    percent = Clamp01(percent);
    // A path without length passes the percent through, here and in PercentFromParam, which keeps
    // the two inverse and avoids dividing by 0.
    if (mode_ == SplinePercentMode::Parametric || !(length_ > 0.0)) return percent;
    return ParamAtDistance(percent * length_);
}

double PathSpline::PercentFromParam(double u) const {
    u = Clamp01(u);
    if (mode_ == SplinePercentMode::Parametric || !(length_ > 0.0)) return u;
    return Clamp01(DistanceAtParam(u) / length_);
}

// ---- evaluation ----------------------------------------------------------------------------

glm::vec3 PathSpline::EvaluatePosition(double percent) const {
    EnsureBuilt();
    return glm::vec3(PositionAt(ParamFromPercent(percent)));
}

glm::vec3 PathSpline::EvaluateDirection(double percent) const {
    EnsureBuilt();
    if (segments_.empty() || !(length_ > 0.0)) return glm::vec3(0.0f);
    const double u = ParamFromPercent(percent);
    glm::dvec3 d = DerivativeAt(u);
    double len = glm::length(d);
    if (len < 1e-9) {
        // A stationary point (coincident points): head for the next table sample elsewhere, or
        // come from the previous one.
        const glm::dvec3 here = PositionAt(u);
        const size_t total = samples_.size() - 1;
        const size_t j = static_cast<size_t>(std::floor(u * static_cast<double>(total)));
        for (size_t k = std::min(j + 1, total); k <= total; ++k) {
            d = samples_[k] - here;
            if (glm::length(d) > 1e-9) return glm::vec3(glm::normalize(d));
        }
        // Counts down to sample 0 inclusive: k is tested before it is decremented, since an
        // unsigned index cannot go below 0 to end the loop.
        for (size_t k = std::min(j, total) + 1; k-- > 0;) {
            d = here - samples_[k];
            if (glm::length(d) > 1e-9) return glm::vec3(glm::normalize(d));
        }
        return glm::vec3(0.0f);
    }
    return glm::vec3(d / len);
}

glm::vec3 PathSpline::EvaluateTangent(double percent) const {
    EnsureBuilt();
    if (segments_.empty()) return glm::vec3(0.0f);
    if (mode_ == SplinePercentMode::Parametric) return glm::vec3(DerivativeAt(ParamFromPercent(percent)));
    // Here the full percent range covers the whole length at even speed, so the derivative by
    // percent is the direction times length_.
    return EvaluateDirection(percent) * static_cast<float>(length_);
}

SplineSample PathSpline::Evaluate(double percent) const {
    SplineSample s;
    s.percent = Clamp01(percent);
    s.position = EvaluatePosition(s.percent);
    s.direction = EvaluateDirection(s.percent);
    return s;
}

double PathSpline::ProjectParam(const glm::dvec3& q, double u0, double u1) const {
    const size_t total = samples_.size() - 1;
    const double ftotal = static_cast<double>(total);
    size_t j0 = static_cast<size_t>(std::floor(u0 * ftotal));
    size_t j1 = static_cast<size_t>(std::ceil(u1 * ftotal));
    if (j1 > total) j1 = total;
    // Keeps one chord when the range is a single table point: with 10 intervals and u0 = u1 = 0.5,
    // j0 drops from 5 to 4, and the trimming below shrinks that chord to the point at 0.5.
    if (j0 >= j1) j0 = j1 == 0 ? 0 : j1 - 1;

    // Coarse pass: the nearest points on the table's chords; keep the three best chords.
    struct Candidate {
        double d2 = std::numeric_limits<double>::infinity();
        double ua = 0.0, ub = 0.0, guess = 0.0;
    };
    Candidate best[3];
    for (size_t j = j0; j < j1; ++j) {
        double ua = static_cast<double>(j) / ftotal;
        double ub = static_cast<double>(j + 1) / ftotal;
        glm::dvec3 a = samples_[j], b = samples_[j + 1];
        if (ua < u0) {
            ua = u0;
            a = PositionAt(ua);
        }
        if (ub > u1) {
            ub = u1;
            b = PositionAt(ub);
        }
        if (ub < ua) continue;
        const glm::dvec3 ab = b - a;
        const double len2 = glm::dot(ab, ab);
        const double f = len2 > 0.0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.0, 1.0) : 0.0;
        const glm::dvec3 c = a + ab * f;
        const double d2 = glm::dot(c - q, c - q);
        Candidate cand{d2, ua, ub, ua + (ub - ua) * f};
        // The swap hands the displaced candidate on to the next slot, so best stays sorted by
        // distance and the worst one falls out. Unused slots keep an infinite d2 and are skipped
        // later.
        for (int k = 0; k < 3; ++k) {
            if (cand.d2 < best[k].d2) std::swap(cand, best[k]);
        }
    }

    auto dist2 = [&](double u) {
        const glm::dvec3 p = PositionAt(u);
        return glm::dot(p - q, p - q);
    };
    double bestU = best[0].guess;
    if (type_ == SplineType::Linear) return bestU;  // the chords are the path: exact
    double bestD2 = dist2(bestU);

    // Refinement: golden-section search around each candidate chord (half a chord either side).
    constexpr double kInvPhi = 0.6180339887498949;
    // The nearest chord need not belong to the nearest piece of curve, since a curve bulges away
    // from its chords, so the runners-up are searched too. A chord from 0.4 to 0.5 is searched
    // from 0.35 to 0.55 if the range allows.
    for (const Candidate& c : best) {
        if (std::isinf(c.d2)) continue;
        const double h = 0.5 * (c.ub - c.ua);
        double lo = std::max(u0, c.ua - h), hi = std::min(u1, c.ub + h);
        double x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
        double f1 = dist2(x1), f2 = dist2(x2);
        for (int iter = 0; iter < 60 && hi - lo > 1e-15; ++iter) {
            // Each round reuses one earlier evaluation: on [0, 1] the probes are 0.382 and 0.618;
            // if the first is better, hi becomes 0.618, 0.382 serves as the new x2 and only 0.236
            // is evaluated.
            if (f1 < f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - kInvPhi * (hi - lo);
                f1 = dist2(x1);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + kInvPhi * (hi - lo);
                f2 = dist2(x2);
            }
        }
        const double u = 0.5 * (lo + hi);
        // The coarse guess competes too, because the search can settle in another dip when the
        // window holds more than one minimum.
        for (double cu : {u, c.guess}) {
            const double d2 = dist2(cu);
            if (d2 < bestD2) {
                bestD2 = d2;
                bestU = cu;
            }
        }
    }
    return bestU;
}

double PathSpline::Project(const glm::vec3& point, double from, double to) const {
    EnsureBuilt();
    if (segments_.empty()) return Clamp01(std::min(from, to));
    double a = Clamp01(from), b = Clamp01(to);
    if (a > b) std::swap(a, b);
    const double u = ProjectParam(glm::dvec3(point), ParamFromPercent(a), ParamFromPercent(b));
    return std::clamp(PercentFromParam(u), a, b);
}

SplineSample PathSpline::ProjectSample(const glm::vec3& point, double from, double to) const {
    return Evaluate(Project(point, from, to));
}

double PathSpline::CalculateLength(double from, double to) const {
    if (from > to) std::swap(from, to);
    return PercentToDistance(to) - PercentToDistance(from);
}

double PathSpline::Length() const {
    EnsureBuilt();
    return length_;
}

double PathSpline::PercentToDistance(double percent) const {
    EnsureBuilt();
    percent = Clamp01(percent);
    if (mode_ == SplinePercentMode::Uniform) return percent * length_;
    return DistanceAtParam(percent);
}

double PathSpline::DistanceToPercent(double distance) const {
    EnsureBuilt();
    if (!(length_ > 0.0)) return 0.0;
    if (!(distance > 0.0)) return 0.0;
    if (distance >= length_) return 1.0;
    if (mode_ == SplinePercentMode::Uniform) return distance / length_;
    return ParamAtDistance(distance);
}

double PathSpline::Travel(double from, double distance) const {
    EnsureBuilt();
    if (!(length_ > 0.0)) return Clamp01(from);
    double s = PercentToDistance(from) + distance;
    if (closed_) {
        // fmod keeps the sign of s: on a loop of length 10, going 9 back from 8 gives -1, then 9;
        // going 5 on gives 13, then 3.
        s = std::fmod(s, length_);
        if (s < 0.0) s += length_;
        if (s >= length_) s = 0.0;
        return DistanceToPercent(s);
    }
    return DistanceToPercent(std::clamp(s, 0.0, length_));
}

double PathSpline::GetPointPercent(size_t index) const {
    EnsureBuilt();
    const size_t count = segments_.size();
    if (count == 0) return 0.0;
    const double u = std::min(1.0, static_cast<double>(index) / static_cast<double>(count));
    return PercentFromParam(u);
}

// ---- triggers ------------------------------------------------------------------------------

SplineTriggerGroup& PathSpline::AddTriggerGroup(std::string name) {
    // Room for the crossings of a walk's step now, while the level is being set up.
    crossings_.reserve(32);
    if (firing_.empty()) firing_.emplace_back().reserve(32);
    groups_.emplace_back(std::move(name));
    return groups_.back();
}

SplineTriggerGroup* PathSpline::FindTriggerGroup(const std::string& name) {
    for (SplineTriggerGroup& g : groups_) {
        if (g.Name == name) return &g;
    }
    return nullptr;
}

void PathSpline::ResetTriggers() {
    for (SplineTriggerGroup& g : groups_) g.ResetAll();
}

int PathSpline::CheckTriggers(double from, double to, std::vector<SplineTriggerHit>* hits) {
    // A step that starts at the very end of the path has no earlier step that could have reported
    // a trigger sitting there, so it asks for the start to count. Elsewhere the start is left out,
    // so that two steps meeting at a point need not both report it.
    const bool includeStart = to > from ? from <= 0.0 : from >= 1.0;
    return CheckTriggers(from, to, includeStart, hits);
}

int PathSpline::CheckTriggers(double from, double to, bool includeStart, std::vector<SplineTriggerHit>* hits) {
    if (from == to) return 0;
    crossings_.clear();
    for (size_t g = 0; g < groups_.size(); ++g) {
        const SplineTriggerGroup& group = groups_[g];
        if (!group.Enabled) continue;
        for (size_t i = 0; i < group.Triggers.size(); ++i) {
            const SplineTrigger& t = group.Triggers[i];
            if (!t.Enabled || (t.FireOnce && t.fired_)) continue;
            if (t.Crosses(from, to, includeStart)) crossings_.push_back(Crossing{t.Percent, g, i});
        }
    }
    if (crossings_.empty()) return 0;
    // Path order along the move; ties keep group and trigger order (insertion sort is stable).
    const bool forward = to > from;
    for (size_t i = 1; i < crossings_.size(); ++i) {
        for (size_t j = i; j > 0; --j) {
            const bool outOfOrder = forward ? crossings_[j - 1].percent > crossings_[j].percent
                                            : crossings_[j - 1].percent < crossings_[j].percent;
            if (!outOfOrder) break;
            std::swap(crossings_[j - 1], crossings_[j]);
        }
    }
    // Copy the list: a callback may move the path (and check triggers again).
    if (firing_.size() <= firingDepth_) firing_.resize(firingDepth_ + 1);
    std::vector<Crossing>& order = firing_[firingDepth_];
    order.assign(crossings_.begin(), crossings_.end());
    struct Nest {
        size_t& depth;
        explicit Nest(size_t& d) : depth(d) { ++depth; }
        ~Nest() { --depth; }
    } nest(firingDepth_);
    int fired = 0;
    for (const Crossing& c : order) {
        // Callbacks may change the groups: look each trigger up again.
        if (c.group >= groups_.size() || c.index >= groups_[c.group].Triggers.size()) continue;
        SplineTrigger& t = groups_[c.group].Triggers[c.index];
        if (!groups_[c.group].Enabled || !t.Enabled || (t.FireOnce && t.fired_)) continue;
        // Marked before the callback runs, so a nested CheckTriggers does not fire a FireOnce
        // trigger a second time.
        t.fired_ = true;
        ++fired;
        // The callback is copied and the hit recorded first, because running it may remove the
        // trigger and leave t dangling.
        std::function<void()> callback = t.OnCross;
        if (hits) hits->push_back(SplineTriggerHit{c.group, c.index, t.Percent, t.Name});
        if (callback) callback();
    }
    return fired;
}

}  // namespace engine
