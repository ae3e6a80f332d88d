// A keyframed easing curve, as a designer draws one: keys of (time, value) joined by cubic
// Hermite pieces. Used where content gives a drawn curve instead of a named ease (a tween's
// SetEase(curve), a machine's stroke). Outside the first and last key the curve holds the end
// values.
#pragma once
#include <initializer_list>
#include <utility>
#include <vector>

namespace engine {

struct EaseKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key
};

class EaseCurve {
public:
    // With no keys the curve is the identity (linear 0 -> 1).
    EaseCurve() = default;
    explicit EaseCurve(std::vector<EaseKey> keys);

    // Keys (0, 0) and (1, 1) with slope 1: linear.
    static EaseCurve Linear();
    // Keys (0, 0) and (1, 1) with flat tangents: smooth in and out.
    static EaseCurve EaseInOut();
    // Keys through the given (time, value) points; smooth (auto tangents) or straight pieces.
    static EaseCurve Through(std::initializer_list<std::pair<float, float>> points, bool smooth = true);

    // Adds a key with explicit tangents, kept in time order.
    void AddKey(const EaseKey& key);
    // Adds a key whose tangents are computed from its neighbours (and recomputed as keys change).
    void AddKey(float time, float value);
    void Clear();

    const std::vector<EaseKey>& Keys() const { return keys_; }
    float Evaluate(float t) const;

private:
    void UpdateAutoTangents();

    std::vector<EaseKey> keys_;
    std::vector<bool> auto_;  // parallel to keys_: tangents computed from neighbours
};

}  // namespace engine
