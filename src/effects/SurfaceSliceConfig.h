// The sampling settings of a surface slice and the colours its debug overlay uses (an authored
// data asset shared by the slices of a level).
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"

class SurfaceSliceConfig : public engine::Asset {
public:
    int32_t Rays = 50;
    float SphereCastRadius = 0.2f;
    float Bias = 0.2f;
    int32_t LineSmoothing = 1;
    uint32_t HitMask = 0xffffffffu;
    bool DrawLine = true;
    glm::vec4 LineColor{1.0f};
    bool DrawSurfaceHitPoints = true;
    glm::vec4 SurfaceHitColor{1.0f};
    float SurfaceHitRadius = 0.1f;
    bool DrawRays = false;
    glm::vec4 RaysColor{1.0f};
    bool DrawEmptyRays = false;
    glm::vec4 EmptyRaysColor{1.0f};
    bool DrawClosestPoint = true;
    glm::vec4 ClosestPointColor{1.0f};
};
