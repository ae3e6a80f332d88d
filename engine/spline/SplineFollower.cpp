/*
 * Moves a follower along a path and fires the triggers it passes. Advance adds a distance in world
 * units to the current position and converts the result back to a percent, while MoveTo works in
 * percent directly. Both empty crossed_ first and then go through Fire, which passes that list to
 * CheckTriggers.
 */
#include "engine/spline/SplineFollower.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SplineFollower::SetPercent(double percent) {
    // The negated test also turns NaN into 0.
    if (!(percent > 0.0)) percent = 0.0;
    percent_ = percent > 1.0 ? 1.0 : percent;
}

double SplineFollower::Distance() const { return spline_ ? spline_->PercentToDistance(percent_) : 0.0; }

void SplineFollower::SetDistance(double distance) {
    if (spline_) percent_ = spline_->DistanceToPercent(distance);
}

int SplineFollower::Fire(double from, double to, bool includeStart) {
    if (!TriggersEnabled || !spline_) return 0;
    return spline_->CheckTriggers(from, to, includeStart, &crossed_);
}

int SplineFollower::Advance(double distance) {
    crossed_.clear();
    if (!spline_ || distance == 0.0 || !std::isfinite(distance)) return 0;
    const double length = spline_->Length();
    if (!(length > 0.0)) return 0;
    const double p0 = percent_;
    const double s0 = spline_->PercentToDistance(p0);
    double s1 = s0 + distance;

    // Landing exactly on an end does not wrap: on a looping 50-unit path, 40 plus 10 stops at
    // percent 1, not 0.
    if (Wrap == WrapMode::Clamp || (s1 >= 0.0 && s1 <= length)) {
        s1 = std::clamp(s1, 0.0, length);
        percent_ = spline_->DistanceToPercent(s1);
        return Fire(p0, percent_, distance > 0.0 ? p0 <= 0.0 : p0 >= 1.0);
    }

    // Looping past an end: finish this lap, then whole laps (each trigger once at most), then
    // the rest of the way from the other end.
    int fired = 0;
    // With length 50, s0 = 40 and distance 75, s1 is 115, so laps is 2 and rest is 15. The sweeps
    // then cover 40 to 50, one whole lap, and 0 to 15.
    const double laps = std::floor(s1 / length);
    double rest = s1 - laps * length;
    if (rest >= length) rest = 0.0;
    const double p1 = spline_->DistanceToPercent(rest);
    if (distance > 0.0) {
        fired += Fire(p0, 1.0, p0 <= 0.0);
        if (laps >= 2.0) fired += Fire(0.0, 1.0, true);
        fired += Fire(0.0, p1, true);
    } else {
        fired += Fire(p0, 0.0, p0 >= 1.0);
        if (laps <= -2.0) fired += Fire(1.0, 0.0, true);
        fired += Fire(1.0, p1, true);
    }
    percent_ = p1;
    return fired;
}

int SplineFollower::MoveTo(double percent) {
    crossed_.clear();
    const double p0 = percent_;
    // percent_ changes before Fire, so a trigger callback that reads the follower sees the
    // destination.
    SetPercent(percent);
    if (percent_ == p0) return 0;
    return Fire(p0, percent_, percent_ > p0 ? p0 <= 0.0 : p0 >= 1.0);
}

glm::vec3 SplineFollower::Position() const { return spline_ ? spline_->EvaluatePosition(percent_) : glm::vec3(0.0f); }

glm::vec3 SplineFollower::Direction() const {
    return spline_ ? spline_->EvaluateDirection(percent_) : glm::vec3(0.0f);
}

SplineSample SplineFollower::Sample() const {
    if (!spline_) return SplineSample{};
    return spline_->Evaluate(percent_);
}

}  // namespace engine
