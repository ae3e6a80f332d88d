/*
 * Builds the ring once in Start and then turns the parent transform, so the clouds are carried
 * round as its children. Start checks the authored values through Problem before making anything,
 * and a failed check leaves the spawn count at zero, which makes Update return at once. Turning
 * goes on without a renderer, while facing the camera does not.
 */
#include "effects/Clouds.h"

#include <cmath>
#include <random>

#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

namespace {
// The ordered comparison also rejects a reversed range; min equal to max is allowed and gives a
// fixed value.
bool Finite(const Utils::Range& r) { return std::isfinite(r.min) && std::isfinite(r.max) && r.min <= r.max; }
float Draw(std::mt19937& rng, const Utils::Range& r) { return r.min + (r.max - r.min) * std::uniform_real_distribution<float>(0.0f, 1.0f)(rng); }
}  // namespace

std::string Clouds::Problem() const {
    if (!Prefab) return "no cloud template";
    if (Count <= 0) return "a count of " + std::to_string(Count);
    if (!Finite(Radius) || Radius.min < 0.0f) return "a bad radius range";
    if (!Finite(Scale) || Scale.min <= 0.0f) return "a bad scale range";
    if (!Finite(RndY)) return "a bad height range";
    return {};
}

void Clouds::Start() {
    if (std::string why = Problem(); !why.empty()) {
        engine::Log::Error("Clouds {0}: {1}; no clouds are made", GetName(), why);
        return;
    }
    // A non-finite speed would spoil the ring's rotation for good, so it becomes a ring that
    // stands still.
    if (!std::isfinite(Speed)) Speed = 0.0f;
    std::mt19937 rng(Seed);
    engine::Transform& ring = GetTransform();
    glm::vec3 centre = ring.Position();
    for (int i = 0; i <= Count; ++i) {  // the last one sits at the first one's angle
        // Problem has ruled out a zero Count, so the division holds. With 50 the step is 7.2
        // degrees, and i = 50 comes to 360.
        float a = float(i) * glm::two_pi<float>() / float(Count);
        engine::SceneObject* cloud = engine::Instantiate(Prefab, &ring);
        if (!cloud) return;
        engine::Transform& t = cloud->GetTransform();
        // Separate radii for x and z put a cloud off the exact circle: 150 and 250 at 45 degrees
        // give about 106 and 177.
        float r1 = Draw(rng, Radius), r2 = Draw(rng, Radius);
        t.SetLocalPosition({std::sin(a) * r1, t.LocalPosition().y + Draw(rng, RndY), std::cos(a) * r2});
        t.LookAt(centre);
        t.SetLocalScale(t.LocalScale() * Draw(rng, Scale));
        ++spawned_;
    }
}

void Clouds::Update() {
    if (spawned_ == 0) return;
    engine::Transform& ring = GetTransform();
    ring.Rotate({0.0f, Speed * engine::Time::DeltaTime(), 0.0f});
    // Facing the eye is for the picture only; without a renderer nobody sees which way they face.
    if (!engine::Graphics::Accepting()) return;
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    glm::vec3 eye = cam->GetTransform().Position();
    for (size_t i = 0; i < ring.ChildCount(); ++i) ring.GetChild(i)->LookAt(eye);
}

static engine::TypeBuilder<Clouds> g_cloudsType = engine::TypeBuilder<Clouds>("Clouds")
                                                      .Base<engine::Component>()
                                                      .Field("Prefab", &Clouds::Prefab)
                                                      .Field("Count", &Clouds::Count)
                                                      .Field("Radius", &Clouds::Radius)
                                                      .Field("Speed", &Clouds::Speed)
                                                      .Field("Scale", &Clouds::Scale)
                                                      .Field("RndY", &Clouds::RndY)
                                                      .Field("Seed", &Clouds::Seed);
