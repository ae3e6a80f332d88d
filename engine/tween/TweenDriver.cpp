/*
 * Holds the rotation maths and the jump motion that drivers use to turn eased time into values.
 * Eased time may leave [0, 1], so the blends extrapolate, while the jump's arc height is clamped.
 */
#include "engine/tween/TweenDriver.h"

#include <algorithm>
#include <cmath>

namespace engine {

glm::quat TweenEulerDegrees(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0.0f, 0.0f, 1.0f));
    return qy * qx * qz;
}

namespace detail {

glm::quat QuatSlerpUnclamped(const glm::quat& a, const glm::quat& bIn, float t) {
    glm::quat b = bIn;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f) {
        // q and -q are the same rotation; flipping one side takes the shorter way round. The
        // small-angle branch below also avoids dividing by a sine near 0.
        b = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 0.9995f) {
        // Nearly the same rotation: a normalised linear blend is exact enough.
        return glm::normalize(a + (b - a) * t);
    }
    const float theta = std::acos(std::min(cosTheta, 1.0f));
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return glm::normalize(a * wa + b * wb);
}

glm::quat QuatPow(const glm::quat& qIn, float n) {
    glm::quat q = glm::normalize(qIn);
    // Picks the form with a half angle of at most 90 degrees, so a 90 degree turn with n = 3 gives
    // 270.
    if (q.w < 0.0f) q = -q;
    const float w = std::clamp(q.w, -1.0f, 1.0f);
    const float halfAngle = std::acos(w);
    const float s = std::sin(halfAngle);
    // With almost no rotation there is no axis to divide out.
    if (s < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 axis = glm::vec3(q.x, q.y, q.z) / s;
    return glm::angleAxis(2.0f * halfAngle * n, axis);
}

void JumpDriver::Apply(float rawT, const EaseSpec& ease, int loopOffset) {
    const float u = ease.Eval(rawT);
    glm::vec3 p = start_ + (end_ - start_) * u;
    // Height of the arcs: each jump takes 1 / jumps of the eased time, rising then falling.
    const float k = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(jumps_ * 2);
    // Even halves rise and odd ones fall. With 2 jumps and u = 0.3, k is 1.2, so half is 1, f is
    // 0.2 and h is OutQuad(0.8) = 0.96.
    int half = static_cast<int>(std::floor(k));
    if (half >= jumps_ * 2) half = jumps_ * 2 - 1;
    const float f = k - static_cast<float>(half);
    const float h = (half % 2 == 0) ? Ease::Evaluate(EaseType::OutQuad, f)
                                    : Ease::Evaluate(EaseType::OutQuad, 1.0f - f);
    p.y += h * power_;
    if (loopOffset != 0) p += (end_ - start_) * static_cast<float>(loopOffset);
    if (setter_) setter_(p);
}

}  // namespace detail
}  // namespace engine
