/*
 * Turns keyframed clip data into something that can be sampled at any time. The registrations
 * expose the authored fields by name, OnLoaded repairs and sorts them and derives modes, slopes
 * and the duration, and the Sample methods then only read the result. OnLoaded therefore has to
 * run before any sampling: the lookup relies on sorted keys and on one slope per key. Callers turn
 * a running play time into clip time with WrapTime first, since the samplers hold the end values
 * and do not loop.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {
namespace {

// The interpolation mode and the slope vectors are left out of these registrations because
// OnLoaded derives them from the registered fields.
const TypeBuilder<AnimationTrack> trackReg_ = TypeBuilder<AnimationTrack>("AnimationTrack")
                                                   .Field("Bone", &AnimationTrack::Bone)
                                                   .Field("Interpolation", &AnimationTrack::Interpolation)
                                                   .Field("Rotation", &AnimationTrack::Rotation)
                                                   .Field("Position", &AnimationTrack::Position);
const TypeBuilder<AnimationEventData> eventReg_ = TypeBuilder<AnimationEventData>("AnimationEvent")
                                                       .Field("Time", &AnimationEventData::Time)
                                                       .Field("Function", &AnimationEventData::Function)
                                                       .Field("Int", &AnimationEventData::Int)
                                                       .Field("Float", &AnimationEventData::Float)
                                                       .Field("String", &AnimationEventData::String);
const TypeBuilder<AnimationCurveData> curveReg_ = TypeBuilder<AnimationCurveData>("AnimationCurve")
                                                       .Field("Parameter", &AnimationCurveData::Parameter)
                                                       .Field("Interpolation", &AnimationCurveData::Interpolation)
                                                       .Field("Keys", &AnimationCurveData::Keys);
const TypeBuilder<AnimationClip> clipReg_ = TypeBuilder<AnimationClip>("AnimationClip")
                                                 .Base<Asset>()
                                                 .Field("Length", &AnimationClip::Length)
                                                 .Field("Loop", &AnimationClip::Loop)
                                                 .Field("Tracks", &AnimationClip::Tracks)
                                                 .Field("Events", &AnimationClip::Events)
                                                 .Field("Curves", &AnimationClip::Curves);

// Keeps the duration above zero, which WrapTime needs because it divides by it in fmod.
constexpr float kMinDuration = 1.0f / 60.0f;
constexpr float kEndTolerance = 1e-4f;

// Matching is exact and case-sensitive. On an unknown word `out` is left untouched, so the caller
// has to set its own fallback.
bool ParseInterpolation(const std::string& s, KeyInterpolation& out) {
    if (s == "linear") out = KeyInterpolation::Linear;
    else if (s == "smooth") out = KeyInterpolation::Smooth;
    else if (s == "step") out = KeyInterpolation::Step;
    else return false;
    return true;
}

// Keys are [time, value...]; these adapters let one routine serve vec4 (time + xyz) and vec2 keys.
inline float KeyTime(const glm::vec4& k) { return k.x; }
inline float KeyTime(const glm::vec2& k) { return k.x; }
inline glm::vec3 KeyValue(const glm::vec4& k) { return {k.y, k.z, k.w}; }
inline float KeyValue(const glm::vec2& k) { return k.y; }

// Returns true if the keys were already in order, and false if it had to sort them. Equal times
// count as ordered, and the stable sort keeps their file order. That order matters: two keys at
// the same time inside a clip make a jump, and the later one supplies the value from that time on.
template <class Key>
bool SortKeys(std::vector<Key>& keys) {
    auto byTime = [](const Key& a, const Key& b) { return KeyTime(a) < KeyTime(b); };
    if (std::is_sorted(keys.begin(), keys.end(), byTime)) return true;
    std::stable_sort(keys.begin(), keys.end(), byTime);
    return false;
}

// Slopes for the smooth curve through the keys: the average of the neighbouring segment slopes
// (Catmull-Rom). The ends are flat, except on a loop whose keys span the whole clip, where both
// ends share one slope so the motion carries through the seam without a hitch.
template <class Key, class V>
void ComputeSlopes(const std::vector<Key>& keys, std::vector<V>& slopes, bool wrap) {
    const size_t n = keys.size();
    // There is one slope per key even when there are too few keys for a curve, because SampleKeys
    // indexes both vectors with the same index.
    slopes.assign(n, V(0.0f));
    if (n < 2) return;
    auto seg = [&](size_t i) {  // slope of the segment from key i to i + 1
        float h = KeyTime(keys[i + 1]) - KeyTime(keys[i]);
        // Keys that share a time would divide by zero, so such a segment counts as flat.
        return h > 1e-6f ? (KeyValue(keys[i + 1]) - KeyValue(keys[i])) / h : V(0.0f);
    };
    // For values 0, 10, 0 at times 0, 0.5, 1 the segment slopes are 20 and -20, so the middle key
    // gets 0 and the curve peaks there without overshooting.
    for (size_t i = 1; i + 1 < n; ++i) slopes[i] = (seg(i - 1) + seg(i)) * 0.5f;
    // A steady spin of 0, 180, 360 degrees at 0, 0.5, 1 has segment slopes of 360 and 360, so both
    // ends get 360 and the speed does not drop at the seam.
    if (wrap && n >= 3) {
        V m = (seg(0) + seg(n - 2)) * 0.5f;
        slopes[0] = m;
        slopes[n - 1] = m;
    }
}

template <class Key, class V>
V SampleKeys(const std::vector<Key>& keys, const std::vector<V>& slopes, KeyInterpolation mode, float t) {
    const size_t n = keys.size();
    if (n == 0) return V(0.0f);
    // Times outside the keys hold the nearest end value; nothing is extrapolated.
    if (n == 1 || t <= KeyTime(keys[0])) return KeyValue(keys[0]);
    if (t >= KeyTime(keys[n - 1])) return KeyValue(keys[n - 1]);
    // First key after t.
    size_t hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < KeyTime(k); }) - keys.begin();
    // The two early returns leave t strictly between the first and last key, so hi lies in 1 to n
    // - 1 and both indices are valid.
    size_t lo = hi - 1;
    const float t0 = KeyTime(keys[lo]), t1 = KeyTime(keys[hi]);
    const float h = t1 - t0;
    if (h <= 1e-6f) return KeyValue(keys[hi]);
    const float s = (t - t0) / h;
    const V v0 = KeyValue(keys[lo]), v1 = KeyValue(keys[hi]);
    switch (mode) {
        // Holds the earlier key for the whole segment; the new value appears once t reaches the
        // next key.
        case KeyInterpolation::Step: return v0;
        case KeyInterpolation::Linear: return v0 + (v1 - v0) * s;
        case KeyInterpolation::Smooth:
        default: {
            const float s2 = s * s, s3 = s2 * s;
            // Cubic Hermite weights. The slopes are per second while s runs from 0 to 1, hence the
            // factor h below. Going from 0 to 10 with flat ends, s = 0.25 gives h01 = 0.15625 and
            // a value of about 1.56, where linear would give 2.5.
            const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
            return v0 * h00 + slopes[lo] * (h10 * h) + v1 * h01 + slopes[hi] * (h11 * h);
        }
    }
}

}  // namespace

// Bad data is logged and repaired, never rejected, so this always returns true. The order of steps
// matters: sorting makes the last key known, that gives the duration, and both slope wrapping and
// event clamping need the duration.
bool AnimationClip::OnLoaded(std::string& /*error*/) {
    const std::string& file = AssetPath().empty() ? GetName() : AssetPath();
    float lastKey = 0.0f;
    for (size_t i = 0; i < Tracks.size(); ++i) {
        AnimationTrack& tr = Tracks[i];
        if (tr.Bone.empty()) Log::Error("{0}: Tracks[{1}].Bone: empty bone path; the track is ignored", file, i);
        if (!ParseInterpolation(tr.Interpolation, tr.mode)) {
            Log::Error("{0}: Tracks[{1}].Interpolation: unknown interpolation \"{2}\" (linear, smooth, step); using smooth", file, i,
                       tr.Interpolation);
            // A failed parse leaves the mode as it was, so the fallback is set explicitly.
            tr.mode = KeyInterpolation::Smooth;
        }
        if (!SortKeys(tr.Rotation)) Log::Error("{0}: Tracks[{1}].Rotation: keys out of time order; sorted", file, i);
        if (!SortKeys(tr.Position)) Log::Error("{0}: Tracks[{1}].Position: keys out of time order; sorted", file, i);
        // back() is the latest key only because the keys were sorted just above.
        if (!tr.Rotation.empty()) lastKey = std::max(lastKey, tr.Rotation.back().x);
        if (!tr.Position.empty()) lastKey = std::max(lastKey, tr.Position.back().x);
    }
    for (size_t i = 0; i < Curves.size(); ++i) {
        AnimationCurveData& c = Curves[i];
        if (!ParseInterpolation(c.Interpolation, c.mode)) {
            Log::Error("{0}: Curves[{1}].Interpolation: unknown interpolation \"{2}\" (linear, smooth, step); using linear", file, i,
                       c.Interpolation);
            c.mode = KeyInterpolation::Linear;
        }
        if (!SortKeys(c.Keys)) Log::Error("{0}: Curves[{1}].Keys: keys out of time order; sorted", file, i);
        if (c.Parameter.empty()) Log::Error("{0}: Curves[{1}].Parameter: empty parameter name; the curve is ignored", file, i);
        if (!c.Keys.empty()) lastKey = std::max(lastKey, c.Keys.back().x);
    }
    if (Length < 0.0f) {
        Log::Error("{0}: Length: negative length {1}; using the last key", file, Length);
        // Zero selects the same path as a clip with no length given.
        Length = 0.0f;
    }
    // A positive Length wins even if keys lie beyond it; WrapTime then never reaches those keys.
    // With Length 0 and a last key at 0.8 the clip lasts 0.8 s, and with no keys it lasts 1/60 s.
    // Event times do not extend it.
    duration_ = std::max(Length > 0.0f ? Length : lastKey, kMinDuration);

    // Both ends must reach the clip's limits. In a 1 s loop whose last key is at 0.8, the value is
    // held until the seam, so the end slopes stay flat.
    auto spans = [&](float first, float last) { return first <= kEndTolerance && last >= duration_ - kEndTolerance; };
    for (AnimationTrack& tr : Tracks) {
        bool wrapR = Loop && !tr.Rotation.empty() && spans(tr.Rotation.front().x, tr.Rotation.back().x);
        bool wrapP = Loop && !tr.Position.empty() && spans(tr.Position.front().x, tr.Position.back().x);
        ComputeSlopes(tr.Rotation, tr.rotationSlopes, wrapR);
        ComputeSlopes(tr.Position, tr.positionSlopes, wrapP);
    }
    for (AnimationCurveData& c : Curves) {
        bool wrap = Loop && !c.Keys.empty() && spans(c.Keys.front().x, c.Keys.back().x);
        ComputeSlopes(c.Keys, c.slopes, wrap);
    }

    // Survivors go to a new list so that i still matches the event's position in the file when a
    // later message reports it.
    std::vector<AnimationEventData> kept;
    for (size_t i = 0; i < Events.size(); ++i) {
        AnimationEventData e = Events[i];
        if (e.Function.empty()) {
            Log::Error("{0}: Events[{1}].Function: empty function name; the event is dropped", file, i);
            continue;
        }
        // In a 1 s clip an event at 1.5 moves to 1.0 and one at -0.2 to 0. An overshoot within the
        // tolerance, such as 1.00005, keeps its time and is not reported.
        if (e.Time < 0.0f || e.Time > duration_ + kEndTolerance) {
            float clamped = std::clamp(e.Time, 0.0f, duration_);
            Log::Error("{0}: Events[{1}].Time: {2} lies outside the clip (0 to {3}); moved to {4}", file, i, e.Time, duration_, clamped);
            e.Time = clamped;
        }
        kept.push_back(std::move(e));
    }
    // Stable, so events at the same time stay in file order.
    std::stable_sort(kept.begin(), kept.end(), [](const AnimationEventData& a, const AnimationEventData& b) { return a.Time < b.Time; });
    Events = std::move(kept);
    return true;
}

float AnimationClip::WrapTime(float playTime) const {
    if (playTime <= 0.0f) return 0.0f;
    if (!Loop) return std::min(playTime, duration_);
    float t = std::fmod(playTime, duration_);
    return t < 0.0f ? t + duration_ : t;
}

// Angles are blended per component as plain numbers, so keys at 0 and 360 degrees give a full turn
// instead of no motion.
glm::vec3 AnimationClip::SampleRotation(const AnimationTrack& track, float clipTime) const {
    return SampleKeys(track.Rotation, track.rotationSlopes, track.mode, clipTime);
}

glm::vec3 AnimationClip::SamplePosition(const AnimationTrack& track, float clipTime) const {
    return SampleKeys(track.Position, track.positionSlopes, track.mode, clipTime);
}

// The curve must have been through OnLoaded, as its slopes are indexed alongside its keys in
// smooth mode.
float AnimationClip::SampleCurve(const AnimationCurveData& curve, float clipTime) const {
    return SampleKeys(curve.Keys, curve.slopes, curve.mode, clipTime);
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& doc, const std::string& name, std::string* error) {
    return Assets::FromJsonAs<AnimationClip>(doc, name, "AnimationClip", error);
}

}  // namespace engine
