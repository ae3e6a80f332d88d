/*
 * Builds and evaluates a curve through keys sorted by time, using cubic Hermite interpolation.
 * Each key carries an incoming and an outgoing slope, either given by the caller or derived from
 * its neighbours. auto_ runs parallel to keys_ and marks the derived ones, so both must change
 * together. Every insertion recomputes the derived slopes, because a new key alters those of its
 * neighbours.
 */
#include "engine/tween/EaseCurve.h"

#include <algorithm>

namespace engine {

EaseCurve::EaseCurve(std::vector<EaseKey> keys) {
    for (const EaseKey& k : keys) AddKey(k);
}

EaseCurve EaseCurve::Linear() {
    EaseCurve c;
    c.AddKey(EaseKey{0.0f, 0.0f, 1.0f, 1.0f});
    c.AddKey(EaseKey{1.0f, 1.0f, 1.0f, 1.0f});
    return c;
}

EaseCurve EaseCurve::EaseInOut() {
    EaseCurve c;
    c.AddKey(EaseKey{0.0f, 0.0f, 0.0f, 0.0f});
    c.AddKey(EaseKey{1.0f, 1.0f, 0.0f, 0.0f});
    return c;
}

EaseCurve EaseCurve::Through(std::initializer_list<std::pair<float, float>> points, bool smooth) {
    EaseCurve c;
    if (smooth) {
        for (const auto& [t, v] : points) c.AddKey(t, v);
        return c;
    }
    // Giving both ends of a segment that segment's own slope makes the cubic a straight line. The
    // slopes need neighbours in time order, hence the sorting first.
    std::vector<std::pair<float, float>> sorted(points);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < sorted.size(); ++i) {
        float in = 0.0f, out = 0.0f;
        if (i > 0) {
            const float dt = sorted[i].first - sorted[i - 1].first;
            in = dt > 0.0f ? (sorted[i].second - sorted[i - 1].second) / dt : 0.0f;
        }
        if (i + 1 < sorted.size()) {
            const float dt = sorted[i + 1].first - sorted[i].first;
            out = dt > 0.0f ? (sorted[i + 1].second - sorted[i].second) / dt : 0.0f;
        }
        c.AddKey(EaseKey{sorted[i].first, sorted[i].second, in, out});
    }
    return c;
}

void EaseCurve::AddKey(const EaseKey& key) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const EaseKey& k) { return t < k.time; });
    // The index is taken before the insertion, which invalidates the iterator. A key with an equal
    // time goes after the existing ones.
    const auto at = it - keys_.begin();
    keys_.insert(it, key);
    auto_.insert(auto_.begin() + at, false);
    UpdateAutoTangents();
}

void EaseCurve::AddKey(float time, float value) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const EaseKey& k) { return t < k.time; });
    const auto at = it - keys_.begin();
    keys_.insert(it, EaseKey{time, value, 0.0f, 0.0f});
    auto_.insert(auto_.begin() + at, true);
    UpdateAutoTangents();
}

void EaseCurve::Clear() {
    keys_.clear();
    auto_.clear();
}

void EaseCurve::UpdateAutoTangents() {
    const size_t n = keys_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!auto_[i]) continue;
        float slope = 0.0f;
        if (n >= 2) {
            // An inner key takes the slope between its two neighbours, an end key the slope to its
            // only one. For (0, 0), (0.5, 1), (1, 1) the slopes are 2, 1 and 0.
            const EaseKey& a = keys_[i == 0 ? 0 : i - 1];
            const EaseKey& b = keys_[i + 1 < n ? i + 1 : n - 1];
            const float dt = b.time - a.time;
            slope = dt > 0.0f ? (b.value - a.value) / dt : 0.0f;
        }
        keys_[i].inTangent = slope;
        keys_[i].outTangent = slope;
    }
}

float EaseCurve::Evaluate(float t) const {
    // Without keys the curve acts as linear; outside the keyed range it holds the end values.
    if (keys_.empty()) return t;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const EaseKey& k) { return x < k.time; });
    const EaseKey& b = *it;
    const EaseKey& a = *(it - 1);
    const float dt = b.time - a.time;
    if (!(dt > 0.0f)) return b.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are value per unit of time, so dt scales them to the segment. For the EaseInOut
    // keys, t = 0.25 leaves only h01, which is 0.15625.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
