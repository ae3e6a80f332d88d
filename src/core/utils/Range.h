// Authored value ranges: a float span (both ends included when picking) and an int span (upper
// end excluded when picking), with clamping.
#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/core/Random.h"

namespace Utils {

// Lets code test or pick a value without knowing the concrete range type.
template <class T>
class IRange {
public:
    virtual ~IRange() = default;
    virtual bool IsInRange(T value) const = 0;
    virtual T Random() const = 0;
};

// Both overloads share a name, so an implementing class must override the two together, or the one
// left out is hidden.
template <class T>
class IClampable {
public:
    virtual ~IClampable() = default;
    virtual T ClampValue(T value) const = 0;
    // Clamps in place.
    virtual void ClampValue(T* value) const = 0;
};

// Expects min <= max, which nothing here enforces; with the bounds swapped IsInRange rejects every
// value.
struct Range : IRange<float>, IClampable<float> {
    static constexpr bool kRecord = true;
    float min = 0.0f;
    float max = 0.0f;

    Range() = default;
    Range(float mn, float mx) : min(mn), max(mx) {}
    bool IsInRange(float value) const override { return min <= value && value <= max; }
    float Random() const override { return engine::Random::Range(min, max); }
    // NaN fails both comparisons and is returned unchanged.
    float ClampValue(float value) const override { return value < min ? min : value > max ? max : value; }
    // The pointer must not be null.
    void ClampValue(float* value) const override { *value = ClampValue(*value); }
};

// The bounds mean different things to the test and the pick: with min 1 and max 4, IsInRange
// accepts 4 while Random yields 1 to 3. To make the top value reachable, author max one higher.
struct IntRange : IRange<int32_t>, IClampable<int32_t> {
    static constexpr bool kRecord = true;
    int32_t min = 0;
    int32_t max = 0;

    IntRange() = default;
    IntRange(int32_t mn, int32_t mx) : min(mn), max(mx) {}
    bool IsInRange(int32_t value) const override { return min <= value && value <= max; }
    int32_t Random() const override { return engine::Random::Range(min, max); }
    int32_t ClampValue(int32_t value) const override { return value < min ? min : value > max ? max : value; }
    void ClampValue(int32_t* value) const override { *value = ClampValue(*value); }
};

}  // namespace Utils
