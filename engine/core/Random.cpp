/*
 * Draws all random values from one shared generator, which starts from a fixed seed until
 * InitState replaces it. Each draw moves the sequence on, so adding one changes the values that
 * follow.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {
std::mt19937_64& Gen() {
    static std::mt19937_64 g(1);
    return g;
}
// 24 random bits mapped onto [0, 1] with both ends reachable.
float Unit() { return static_cast<float>(Gen()() >> 40) / static_cast<float>((1u << 24) - 1); }
}  // namespace

void Random::InitState(uint64_t seed) { Gen().seed(seed); }
std::mt19937_64& Random::Engine() { return Gen(); }
float Random::Value() { return Unit(); }
float Random::Range(float a, float b) { return a + (b - a) * Unit(); }
int Random::Range(int a, int b) {
    // An empty range returns without a draw.
    if (b <= a) return a;
    // Widened to 64 bits because b - a can overflow int. Range(2, 5) has span 3 and gives 2 to 4.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(Gen()() % span));
}
glm::vec3 Random::OnUnitSphere() {
    // A uniform height gives equal areas of the sphere equal chances.
    float z = Range(-1.0f, 1.0f);
    float t = Range(0.0f, 6.2831853f);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(t), r * std::sin(t), z};
}
// Volume grows with the cube of the radius; without the cube root, points would crowd the centre.
glm::vec3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }
glm::vec2 Random::InsideUnitCircle() {
    float t = Range(0.0f, 6.2831853f);
    // Area grows with the square: a draw of 0.25 gives radius 0.5, the circle holding a quarter of
    // the area.
    float r = std::sqrt(Value());
    return {r * std::cos(t), r * std::sin(t)};
}

}  // namespace engine
