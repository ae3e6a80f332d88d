// The pointer of one recorded frame: when, the primary button's state and edges, and where.
#pragma once
#include <glm/glm.hpp>

struct InputSnapshot {
    static constexpr bool kRecord = true;
    float time = 0.0f;           // seconds since the level scene was loaded
    bool inputHeldDown = false;
    bool inputUp = false;
    bool inputDown = false;
    glm::vec3 inputPosition{0.0f};  // pixels
};
