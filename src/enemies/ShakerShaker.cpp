/*
 * Offsets the object's rotation by noise whose strength follows a trauma value between 0 and 1.
 * InduceStress raises the trauma, and LateUpdate turns it into angles and then lets it decay. The
 * rotation is rebuilt each frame from the one stored in Awake, so shakes don't add up, and any
 * other local rotation given to this object is overwritten.
 */
#include "enemies/ShakerShaker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

static engine::TypeBuilder<ShakerShaker> reg_ = engine::TypeBuilder<ShakerShaker>("ShakerShaker")
                                                    .Base<engine::Component>()
                                                    .Field("maximumAngularShake", &ShakerShaker::maximumAngularShake)
                                                    .Field("frequency", &ShakerShaker::frequency)
                                                    .Field("traumaExponent", &ShakerShaker::traumaExponent)
                                                    .Field("recoverySpeed", &ShakerShaker::recoverySpeed);

namespace {
// Hash of a lattice corner to one of eight gradient directions.
float Gradient(int32_t ix, int32_t iy, float dx, float dy) {
    // Unsigned arithmetic wraps by definition, so large or negative corners still hash the same
    // way every time.
    uint32_t h = uint32_t(ix) * 374761393u + uint32_t(iy) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    static const float g[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
    const float* v = g[h & 7u];
    return v[0] * dx + v[1] * dy;
}
// Runs from 0 to 1 with zero slope at both ends, which hides the borders between noise cells.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
}  // namespace

// Blends the gradients of the four corners around the point. std::floor rounds down for negative
// input too, so dx and dy stay between 0 and 1. On a corner both are 0, the blend is 0 and the
// result is 0.5.
float ShakerShaker::PerlinNoise(float x, float y) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    const float dx = x - fx, dy = y - fy;
    const float u = Fade(dx), v = Fade(dy);
    const float n00 = Gradient(ix, iy, dx, dy), n10 = Gradient(ix + 1, iy, dx - 1, dy);
    const float n01 = Gradient(ix, iy + 1, dx, dy - 1), n11 = Gradient(ix + 1, iy + 1, dx - 1, dy - 1);
    const float nx0 = n00 + (n10 - n00) * u, nx1 = n01 + (n11 - n01) * u;
    const float n = nx0 + (nx1 - nx0) * v;  // about -0.7 … 0.7
    return std::clamp(0.5f + n * 0.7071f, 0.0f, 1.0f);
}

void ShakerShaker::Awake() { _startRotation = GetTransform().LocalRotation(); }

// Hits add up but stop at 1: 0.7 plus 0.6 gives 1, so repeated hits can't exceed the maximum
// angles.
void ShakerShaker::InduceStress(float stress) { _trauma = std::clamp(_trauma + stress, 0.0f, 1.0f); }

void ShakerShaker::LateUpdate() {
    const float s = std::pow(_trauma, traumaExponent);
    const float t = static_cast<float>(engine::Time::TimeSinceStart()) * frequency;
    // The three offsets read separate columns of the noise, so the axes move differently. 2n - 1
    // maps the noise to -1 to 1: trauma 0.5 with exponent 1 and a maximum of 15 stays within 7.5
    // degrees either way.
    const glm::vec3 angles(s * maximumAngularShake.x * (2.0f * PerlinNoise(_seed + 3.0f, t) - 1.0f),
                           s * maximumAngularShake.y * (2.0f * PerlinNoise(_seed + 4.0f, t) - 1.0f),
                           s * maximumAngularShake.z * (2.0f * PerlinNoise(_seed + 5.0f, t) - 1.0f));
    GetTransform().SetLocalRotation(_startRotation * engine::Math::Euler(angles));
    // Decays after use, so a new hit shows at full strength first; at speed 1, full trauma is gone
    // in one second.
    _trauma = std::clamp(_trauma - recoverySpeed * engine::Time::DeltaTime(), 0.0f, 1.0f);
}
