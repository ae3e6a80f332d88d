// The game's seeded random source. Float ranges include both ends; int ranges exclude the upper
// bound. One shared generator is seeded from --seed so headless runs repeat exactly.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <random>

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    static float Value();                           // [0, 1]
    static float Range(float minInclusive, float maxInclusive);
    static int Range(int minInclusive, int maxExclusive);  // min when max <= min
    static glm::vec3 InsideUnitSphere();
    static glm::vec3 OnUnitSphere();
    static glm::vec2 InsideUnitCircle();
    static std::mt19937_64& Engine();
};

}  // namespace engine
