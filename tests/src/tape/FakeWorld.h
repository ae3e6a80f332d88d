// A scripted stand-in for the physics world: axis-aligned boxes, each with or without a body,
// answering the cloth's sweeps and overlap tests exactly, so cloth rules can be checked in
// isolation from the physics engine's own tolerances.
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tape/TapePhysicsQueries.h"

namespace tapetest {

struct FakeBox {
    glm::vec3 min, max;
    TapeRigidbody* body = nullptr;  // null: static scenery
    uint32_t layerBit = 1u;
};

class FakeWorld : public ITapePhysicsQueries {
public:
    std::vector<FakeBox> boxes;
    int sweeps = 0;
    int overlaps = 0;

    FakeBox& Add(glm::vec3 center, glm::vec3 size, TapeRigidbody* body = nullptr) {
        boxes.push_back({center - size * 0.5f, center + size * 0.5f, body});
        return boxes.back();
    }

    bool SphereCast(const glm::vec3& o, float r, const glm::vec3& d, float dist, uint32_t mask, TapeSweepHit& hit) override {
        ++sweeps;
        float best = std::numeric_limits<float>::max();
        bool found = false;
        for (const FakeBox& b : boxes) {
            if (!(b.layerBit & mask)) continue;
            // The box grown by the radius, as a slab test (corners treated as square).
            glm::vec3 mn = b.min - glm::vec3(r), mx = b.max + glm::vec3(r);
            float t0 = 0.0f, t1 = dist;
            int axis = -1;
            float sign = 0.0f;
            bool miss = false;
            for (int i = 0; i < 3 && !miss; ++i) {
                if (std::abs(d[i]) < 1e-12f) {
                    if (o[i] < mn[i] || o[i] > mx[i]) miss = true;
                    continue;
                }
                float ta = (mn[i] - o[i]) / d[i], tb = (mx[i] - o[i]) / d[i];
                float s = -1.0f;
                if (ta > tb) { std::swap(ta, tb); s = 1.0f; }
                if (ta > t0) { t0 = ta; axis = i; sign = s; }
                t1 = std::min(t1, tb);
                if (t0 > t1) miss = true;
            }
            if (miss || axis < 0 || t0 >= best) continue;  // axis < 0: started inside, ignored
            best = t0;
            found = true;
            glm::vec3 n(0.0f);
            n[axis] = sign;
            hit.normal = n;
            hit.point = o + d * t0 - n * r;
            hit.body = b.body;
        }
        return found;
    }

    bool CheckSphere(const glm::vec3& c, float r, uint32_t mask) override {
        ++overlaps;
        for (const FakeBox& b : boxes) {
            if (!(b.layerBit & mask)) continue;
            glm::vec3 q = glm::clamp(c, b.min, b.max);
            if (glm::dot(q - c, q - c) <= r * r) return true;
        }
        return false;
    }
};

}  // namespace tapetest
