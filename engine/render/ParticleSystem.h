// CPU particle effects: confetti, coin bursts, explosions, smoke puffs, the break-free burst of a
// freed enemy and the electric tape's lightning (emitted from the surface of the strip's mesh).
// Particles are born by rate and bursts with random start values, fall with gravity, fade and
// grow over their life, and are drawn as camera-facing quads with the system's material.
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer;

enum class ParticleShape : int32_t { Point = 0, Sphere = 1, Hemisphere = 2, Cone = 3, Box = 4, Circle = 5, MeshRenderer = 6 };
enum class ParticleSpace : int32_t { Local = 0, World = 1 };
enum class ParticleStopAction : int32_t { None = 0, Disable = 1, Destroy = 2 };
enum class ParticleRenderMode : int32_t { Billboard = 0, Stretched = 1, Horizontal = 2 };

struct ParticleBurst {
    static constexpr bool kRecord = true;
    float Time = 0.0f;  // seconds into the cycle
    int MinCount = 10;
    int MaxCount = 10;
};

class ParticleSystem : public Component {
public:
    // ---- main ----
    float Duration = 1.0f;
    bool Looping = false;
    bool PlayOnAwake = true;
    float StartDelay = 0.0f;
    glm::vec2 StartLifetime{1.0f, 1.0f};  // random between x and y
    glm::vec2 StartSpeed{5.0f, 5.0f};
    glm::vec2 StartSize{0.2f, 0.2f};
    glm::vec2 StartRotation{0.0f, 0.0f};  // degrees
    glm::vec4 StartColor{1, 1, 1, 1};
    glm::vec4 StartColor2{1, 1, 1, 1};    // each particle takes a random mix of the two
    bool RandomColorPerChannel = false;   // confetti: pick each particle's colour from a palette-like spread
    float GravityModifier = 0.0f;         // times 9.81 down
    float Drag = 0.0f;                    // velocity lost per second, as a fraction
    ParticleSpace SimulationSpace = ParticleSpace::World;
    int MaxParticles = 500;
    ParticleStopAction StopAction = ParticleStopAction::None;
    // ---- emission ----
    float RateOverTime = 10.0f;
    std::vector<ParticleBurst> Bursts;
    // ---- shape ----
    ParticleShape Shape = ParticleShape::Cone;
    float ShapeRadius = 0.5f;
    float ShapeAngle = 25.0f;            // cone half-angle, degrees
    glm::vec3 ShapeBox{1.0f, 1.0f, 1.0f};
    bool EmitFromEdge = false;           // sphere and circle: on the surface / rim only
    Ref<engine::MeshRenderer> ShapeMeshRenderer;
    // ---- over lifetime ----
    glm::vec4 ColorOverLifetimeStart{1, 1, 1, 1};  // multiplies the start colour
    glm::vec4 ColorOverLifetimeEnd{1, 1, 1, 1};
    float SizeOverLifetimeStart = 1.0f;            // multiplies the start size
    float SizeOverLifetimeEnd = 1.0f;
    glm::vec2 RotationSpeed{0.0f, 0.0f};           // degrees per second, random range
    // ---- renderer ----
    std::shared_ptr<engine::Material> Material;  // null: the built-in soft particle look
    ParticleRenderMode RenderMode = ParticleRenderMode::Billboard;
    float LengthScale = 2.0f;            // stretched: length per unit of speed·0.1
    bool Additive = false;               // with no material: additive instead of alpha glow

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Pause() { paused_ = true; }
    void Clear();
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    // Share of each spawn's particles that are made, for every system (the quality tier's).
    static void SetCountScale(float scale) { countScale_ = scale; }
    static float CountScale() { return countScale_; }
    float PlaybackTime() const { return time_; }
    void SetShapeMeshRenderer(engine::MeshRenderer* r) { ShapeMeshRenderer = r; Shape = ParticleShape::MeshRenderer; }
    // Advances the simulation (Update calls it with the frame time).
    void Simulate(float dt);

    struct Particle {
        glm::vec3 position, velocity;
        glm::vec4 color;
        float size, rotation, rotationSpeed;
        float age, lifetime;
    };
    const std::vector<Particle>& Particles() const { return particles_; }

    // Builds camera-facing quads in world space into the system's mesh and returns it (null when
    // nothing is alive). Called by the renderer once per drawn frame.
    engine::Mesh* BuildMesh(const glm::vec3& camRight, const glm::vec3& camUp, const glm::vec3& camForward);
    std::shared_ptr<engine::Material> DrawMaterial() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    static inline float countScale_ = 1.0f;
    void Spawn(int count);
    float Rand(float a, float b);
    glm::vec3 RandomUnit();
    void SampleShape(glm::vec3& pos, glm::vec3& dir);

    std::vector<Particle> particles_;
    std::shared_ptr<engine::Mesh> mesh_;
    std::vector<uint32_t> indices_;
    std::minstd_rand rng_;
    float time_ = 0.0f, emitAccumulator_ = 0.0f, delayLeft_ = 0.0f;
    std::vector<bool> burstDone_;
    bool playing_ = false, paused_ = false;
};

}  // namespace engine
