// Surface of a collider: how much it grips and how much it bounces. Authored as a JSON asset
// {"type": "PhysicsMaterial", "Friction": 0.6, "Bounciness": 0}.
#pragma once
#include "engine/core/Asset.h"

namespace engine {

class PhysicsMaterial : public Asset {
public:
    float Friction = 0.6f;    // 0 is ice; two surfaces in contact use the average
    float Bounciness = 0.0f;  // 0 keeps no energy, 1 keeps all; two surfaces use the average
    bool OnLoaded(std::string& error) override;
};

}  // namespace engine
