// Component-wise helpers on 3D vectors: masking axes and smoothing towards a target.
#pragma once
#include <algorithm>

#include <glm/glm.hpp>

namespace Utils {

struct Vector3Ex {
    static glm::vec3 Mask(const glm::vec3& v, const glm::vec3& mask) { return v * mask; }
    static glm::vec3 InvMask(const glm::vec3& v, const glm::vec3& mask) { return v * (glm::vec3(1.0f) - mask); }
    static glm::vec3 Lerp(const glm::vec3& v, const glm::vec3& to, float t) { return v + (to - v) * std::clamp(t, 0.0f, 1.0f); }
    static glm::vec3 SmoothStep(const glm::vec3& v, const glm::vec3& to, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        float s = -2.0f * t * t * t + 3.0f * t * t;
        return to * s + v * (1.0f - s);
    }
};

}  // namespace Utils
