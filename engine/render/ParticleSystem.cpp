/*
 * Simulates short-lived particles on the CPU and turns the living ones into one mesh of quads.
 * Each Simulate step first ages and moves the existing particles, then advances the playback
 * clock, which feeds bursts and the steady rate into Spawn; Spawn takes a start point and
 * direction from SampleShape in the system's own space and converts them if particles live in
 * world space. BuildMesh later reads the same particle list, so it must run after Awake has made
 * the mesh. Playing and having living particles are separate states: a system that has stopped
 * emitting still simulates and draws until its last particle dies.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/App.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"

namespace engine {

static TypeBuilder<ParticleBurst> burstType_ = TypeBuilder<ParticleBurst>("ParticleBurst")
                                                   .Field("Time", &ParticleBurst::Time)
                                                   .Field("MinCount", &ParticleBurst::MinCount)
                                                   .Field("MaxCount", &ParticleBurst::MaxCount);

static TypeBuilder<ParticleSystem> particleType_ = TypeBuilder<ParticleSystem>("ParticleSystem")
                                                       .Base<Component>()
                                                       .Field("Duration", &ParticleSystem::Duration)
                                                       .Field("Looping", &ParticleSystem::Looping)
                                                       .Field("PlayOnAwake", &ParticleSystem::PlayOnAwake)
                                                       .Field("StartDelay", &ParticleSystem::StartDelay)
                                                       .Field("StartLifetime", &ParticleSystem::StartLifetime)
                                                       .Field("StartSpeed", &ParticleSystem::StartSpeed)
                                                       .Field("StartSize", &ParticleSystem::StartSize)
                                                       .Field("StartRotation", &ParticleSystem::StartRotation)
                                                       .Field("StartColor", &ParticleSystem::StartColor)
                                                       .Field("StartColor2", &ParticleSystem::StartColor2)
                                                       .Field("RandomColorPerChannel", &ParticleSystem::RandomColorPerChannel)
                                                       .Field("GravityModifier", &ParticleSystem::GravityModifier)
                                                       .Field("Drag", &ParticleSystem::Drag)
                                                       .Field("SimulationSpace", &ParticleSystem::SimulationSpace)
                                                       .Field("MaxParticles", &ParticleSystem::MaxParticles)
                                                       .Field("StopAction", &ParticleSystem::StopAction)
                                                       .Field("RateOverTime", &ParticleSystem::RateOverTime)
                                                       .Field("Bursts", &ParticleSystem::Bursts)
                                                       .Field("Shape", &ParticleSystem::Shape)
                                                       .Field("ShapeRadius", &ParticleSystem::ShapeRadius)
                                                       .Field("ShapeAngle", &ParticleSystem::ShapeAngle)
                                                       .Field("ShapeBox", &ParticleSystem::ShapeBox)
                                                       .Field("EmitFromEdge", &ParticleSystem::EmitFromEdge)
                                                       .Field("ShapeMeshRenderer", &ParticleSystem::ShapeMeshRenderer)
                                                       .Field("ColorOverLifetimeStart", &ParticleSystem::ColorOverLifetimeStart)
                                                       .Field("ColorOverLifetimeEnd", &ParticleSystem::ColorOverLifetimeEnd)
                                                       .Field("SizeOverLifetimeStart", &ParticleSystem::SizeOverLifetimeStart)
                                                       .Field("SizeOverLifetimeEnd", &ParticleSystem::SizeOverLifetimeEnd)
                                                       .Field("RotationSpeed", &ParticleSystem::RotationSpeed)
                                                       .Field("Material", &ParticleSystem::Material)
                                                       .Field("RenderMode", &ParticleSystem::RenderMode)
                                                       .Field("LengthScale", &ParticleSystem::LengthScale)
                                                       .Field("Additive", &ParticleSystem::Additive);

namespace {
// Steps a linear congruential generator whose 32-bit state wraps on overflow. The start value is
// fixed, so systems that wake in the same order get the same seeds; the final OR makes the
// returned seed odd, hence never zero, without changing the stored state.
uint32_t NextSeed() {
    static uint32_t s = 12345;
    s = s * 1103515245u + 12345u;
    return s | 1u;
}
}  // namespace

void ParticleSystem::Awake() {
    // Visual randomness has its own generator so effects never disturb the game's seeded stream.
    rng_.seed(NextSeed());
    // Room for the full cap is taken up front so spawning need not reallocate; the max stops a
    // negative cap from becoming a huge unsigned size.
    particles_.reserve(std::max(MaxParticles, 0));
    mesh_ = std::make_shared<engine::Mesh>();
    mesh_->SetName("particles");
    if (PlayOnAwake) Play(false);
}

void ParticleSystem::OnEnable() { RenderWorld::Add(RenderWorld::Particles(), this); }
void ParticleSystem::OnDisable() { RenderWorld::Remove(RenderWorld::Particles(), this); }
void ParticleSystem::OnDestroy() { RenderWorld::Remove(RenderWorld::Particles(), this); }

// Accepts the limits in either order and can return both ends, because the generator's output is
// scaled by its full range. Callers that turn the result into an index must allow for the upper
// end.
float ParticleSystem::Rand(float a, float b) {
    if (b < a) std::swap(a, b);
    return a + (b - a) * (float(rng_() - rng_.min()) / float(rng_.max() - rng_.min()));
}

// Picks a height and an angle evenly, which spreads points evenly over a sphere's surface since
// equal slices of height have equal area. The max keeps rounding from putting a negative number
// under the root.
glm::vec3 ParticleSystem::RandomUnit() {
    float z = Rand(-1, 1), a = Rand(0, glm::two_pi<float>());
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// A paused system resumes with its clock, delay and burst flags untouched, while a stopped one
// starts a new cycle. Calling it on a system already running changes nothing there but still
// reaches the children. Children are called with false because the search has already gathered
// them, so they must not search again.
void ParticleSystem::Play(bool withChildren) {
    if (!playing_ || paused_) {
        if (!paused_) {
            time_ = 0.0f;
            emitAccumulator_ = 0.0f;
            delayLeft_ = StartDelay;
            burstDone_.assign(Bursts.size(), false);
        }
        playing_ = true;
        paused_ = false;
    }
    if (withChildren)
        for (ParticleSystem* c : GetComponentsInChildren<ParticleSystem>())
            if (c != this) c->Play(false);
}

// Ends emission only; without clear, the living particles go on ageing in Simulate until they run
// out.
void ParticleSystem::Stop(bool withChildren, bool clear) {
    playing_ = false;
    paused_ = false;
    if (clear) Clear();
    if (withChildren)
        for (ParticleSystem* c : GetComponentsInChildren<ParticleSystem>())
            if (c != this) c->Stop(false, clear);
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) { Spawn(count); }

// Fills in a start position and a unit direction in the system's local space for every shape;
// Spawn relies on that when it applies the transform and the speed.
void ParticleSystem::SampleShape(glm::vec3& pos, glm::vec3& dir) {
    switch (Shape) {
        case ParticleShape::Point:
            pos = glm::vec3(0);
            dir = RandomUnit();
            break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            dir = RandomUnit();
            if (Shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
            // The cube root spreads particles evenly through the volume: half the radius holds one
            // eighth of it, and a draw of 0.125 gives exactly 0.5. Without it they would crowd the
            // centre.
            float r = EmitFromEdge ? ShapeRadius : ShapeRadius * std::cbrt(Rand(0, 1));
            pos = dir * r;
            break;
        }
        case ParticleShape::Cone: {
            // Around +Y (up), like a fountain; the base is a disc of ShapeRadius.
            float a = Rand(0, glm::two_pi<float>()), rr = std::sqrt(Rand(0, 1));
            // rr is the square root of an even draw, so the disc is filled evenly by area: a
            // quarter of the points fall within half the radius.
            glm::vec2 d(std::cos(a) * rr, std::sin(a) * rr);
            pos = glm::vec3(d.x * ShapeRadius, 0, d.y * ShapeRadius);
            // The lean grows with distance from the axis: at 45 degrees spread is 1, so a particle
            // on the rim leaves at 45 degrees and one in the centre goes straight up. Clamping to
            // 89 keeps the tangent finite.
            float spread = std::tan(glm::radians(std::clamp(ShapeAngle, 0.0f, 89.0f)));
            dir = glm::normalize(glm::vec3(d.x * spread, 1.0f, d.y * spread));
            break;
        }
        case ParticleShape::Box:
            pos = glm::vec3(Rand(-0.5f, 0.5f), Rand(-0.5f, 0.5f), Rand(-0.5f, 0.5f)) * ShapeBox;
            dir = glm::vec3(0, 1, 0);
            break;
        case ParticleShape::Circle: {
            float a = Rand(0, glm::two_pi<float>());
            float r = EmitFromEdge ? ShapeRadius : ShapeRadius * std::sqrt(Rand(0, 1));
            dir = glm::vec3(std::cos(a), 0, std::sin(a));
            pos = dir * r;
            break;
        }
        case ParticleShape::MeshRenderer: {
            engine::MeshRenderer* mr = ShapeMeshRenderer.Get();
            auto mesh = mr ? mr->GetMesh() : nullptr;
            const auto& tris = mesh ? mesh->Triangles(0) : std::vector<uint32_t>{};
            if (!mesh || tris.size() < 3) {
                pos = glm::vec3(0);
                dir = RandomUnit();
                break;
            }
            // A point on a random triangle, in world space, thrown off along the surface normal.
            size_t t = std::min(size_t(Rand(0, float(tris.size() / 3))), tris.size() / 3 - 1) * 3;
            const auto& v = mesh->Vertices();
            float a = Rand(0, 1), b = Rand(0, 1);
            // Two free draws cover a parallelogram, so the half beyond the triangle is folded
            // back: a = 0.8, b = 0.7 becomes 0.2 and 0.3. This keeps the spread even without
            // drawing again.
            if (a + b > 1) { a = 1 - a; b = 1 - b; }
            glm::vec3 p = v[tris[t]] + (v[tris[t + 1]] - v[tris[t]]) * a + (v[tris[t + 2]] - v[tris[t]]) * b;
            const glm::mat4& m = mr->GetTransform().LocalToWorld();
            glm::vec3 world = glm::vec3(m * glm::vec4(p, 1));
            glm::vec3 n = mesh->Normals().size() == v.size() ? glm::vec3(m * glm::vec4(mesh->Normals()[tris[t]], 0)) : RandomUnit();
            // A zero-length normal would turn into NaN when normalised below, so a random
            // direction replaces it.
            if (glm::dot(n, n) < 1e-12f) n = RandomUnit();
            // Half of the particles leave from the back of the surface, so a thin strip emits on
            // both sides.
            if (Rand(0, 1) < 0.5f) n = -n;
            // Expressed in the system's own space, so the common code below can treat it alike.
            const glm::mat4 inv = glm::inverse(GetTransform().LocalToWorld());
            pos = glm::vec3(inv * glm::vec4(world, 1));
            dir = glm::normalize(glm::vec3(inv * glm::vec4(glm::normalize(n), 0)));
            break;
        }
    }
}

// Adds up to count particles and silently drops those above MaxParticles. The quality scale rounds
// to the nearest whole number: 10 at 0.25 is 2.5 and becomes 3, while 1 at 0.25 rounds to 0 and is
// raised to 1.
void ParticleSystem::Spawn(int count) {
    if (count <= 0 || MaxParticles <= 0) return;
    // A lower quality tier thins every effect out, keeping at least one particle of each spawn.
    if (countScale_ < 1.0f) count = std::max(1, static_cast<int>(std::lround(static_cast<float>(count) * std::max(countScale_, 0.0f))));
    const Transform& t = GetTransform();
    const glm::mat4& m = t.LocalToWorld();
    const glm::quat rot = t.Rotation();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < MaxParticles; ++i) {
        glm::vec3 pos, dir;
        SampleShape(pos, dir);
        Particle p;
        const float speed = Rand(StartSpeed.x, StartSpeed.y);
        if (SimulationSpace == ParticleSpace::World) {
            // The position takes the whole transform, but the velocity is only rotated, so scaling
            // the object moves the birth points without changing the speed.
            p.position = glm::vec3(m * glm::vec4(pos, 1));
            p.velocity = rot * dir * speed;
        } else {
            p.position = pos;
            p.velocity = dir * speed;
        }
        if (RandomColorPerChannel)
            p.color = glm::vec4(Rand(StartColor.r, StartColor2.r), Rand(StartColor.g, StartColor2.g), Rand(StartColor.b, StartColor2.b),
                                Rand(StartColor.a, StartColor2.a));
        else
            p.color = glm::mix(StartColor, StartColor2, Rand(0, 1));
        p.size = Rand(StartSize.x, StartSize.y);
        p.rotation = glm::radians(Rand(StartRotation.x, StartRotation.y));
        p.rotationSpeed = glm::radians(Rand(RotationSpeed.x, RotationSpeed.y));
        p.age = 0.0f;
        // The floor on lifetime keeps BuildMesh from dividing by zero when it works out the age
        // fraction.
        p.lifetime = std::max(Rand(StartLifetime.x, StartLifetime.y), 1e-3f);
        particles_.push_back(p);
    }
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

// Particles are moved before new ones are born, so a newborn is first drawn at age 0 at its birth
// point. Nothing happens while paused or for a step of zero or less.
void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0) return;
    // Taken before anything dies, so the end of this call can tell a system that finished in this
    // step from one that was already idle.
    const bool wasAlive = IsAlive();
    // Age and move the living.
    const glm::vec3 g = glm::vec3(0, -9.81f * GravityModifier, 0);
    glm::vec3 gravity = g;
    // Local particles move in the object's rotated frame, so world-down is turned into that frame
    // to keep them falling straight down on screen.
    if (SimulationSpace == ParticleSpace::Local) gravity = glm::inverse(GetTransform().Rotation()) * g;
    // A Drag of 2 over 0.05 s keeps 0.9 of the velocity. The clamp stops a long frame from making
    // the factor negative and reversing the motion.
    const float drag = std::clamp(1.0f - Drag * dt, 0.0f, 1.0f);
    // Survivors are packed towards the front in their old order; w never passes r, so no unread
    // particle is overwritten.
    size_t w = 0;
    for (size_t r = 0; r < particles_.size(); ++r) {
        Particle p = particles_[r];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + gravity * dt) * drag;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
        particles_[w++] = p;
    }
    particles_.resize(w);

    if (playing_) {
        float step = dt;
        if (delayLeft_ > 0) {
            delayLeft_ -= step;
            if (delayLeft_ > 0) return;
            // Only the time left after the delay counts as playback: with 0.01 s of delay
            // remaining and a 0.03 s frame, step becomes 0.02 and emission starts within the same
            // frame.
            step = -delayLeft_;
            delayLeft_ = 0;
        }
        const float before = time_;
        time_ += step;
        const float duration = std::max(Duration, 1e-3f);
        for (size_t i = 0; i < Bursts.size(); ++i) {
            if (i >= burstDone_.size()) burstDone_.resize(Bursts.size(), false);
            // A burst fires when its time falls in the span just played; the small margin admits
            // one at exactly the starting time, and the flag stops it firing again on the next
            // step.
            if (!burstDone_[i] && Bursts[i].Time <= time_ && Bursts[i].Time >= before - 1e-6f) {
                burstDone_[i] = true;
                int lo = std::min(Bursts[i].MinCount, Bursts[i].MaxCount), hi = std::max(Bursts[i].MinCount, Bursts[i].MaxCount);
                // Casting drops the fraction, so 0.999 is added to make the top count reachable:
                // for 10 to 12 the draw runs from 0 to 2.999 and gives 0, 1 or 2 extra.
                Spawn(lo + static_cast<int>(Rand(0, float(hi - lo) + 0.999f)));
            }
        }
        // The fraction carries over between frames, so low rates still emit: at 10 per second and
        // 0.016 s steps, 0.16 is added each time, the seventh step reaches 1.12, one particle is
        // born and 0.12 stays.
        emitAccumulator_ += RateOverTime * step;
        int n = static_cast<int>(emitAccumulator_);
        if (n > 0) {
            emitAccumulator_ -= n;
            Spawn(n);
        }
        if (time_ >= duration) {
            if (Looping) {
                time_ = std::fmod(time_, duration);
                burstDone_.assign(Bursts.size(), false);
                for (size_t i = 0; i < Bursts.size(); ++i) burstDone_[i] = Bursts[i].Time < time_;
            } else {
                // Emission ends here, but IsAlive stays true while particles remain, which holds
                // the stop action back until they are gone.
                playing_ = false;
            }
        }
    }
    // The stop action runs once, when the effect has just finished (not for one never played).
    if (wasAlive && !IsAlive() && StopAction != ParticleStopAction::None) {
        // Kept as the last step because it may take down the object that owns this component; no
        // member is used afterwards.
        if (StopAction == ParticleStopAction::Destroy) App::Current()->Destroy(GetSceneObject());
        else GetSceneObject()->SetActive(false);
    }
}

// Without a material of its own, a system gets one of two built-in ones, made on first request and
// shared by all such systems, so changing the returned material affects every one of them.
std::shared_ptr<engine::Material> ParticleSystem::DrawMaterial() const {
    if (Material) return Material;
    static std::shared_ptr<engine::Material> alpha, additive;
    auto& m = Additive ? additive : alpha;
    if (!m) {
        m = std::make_shared<engine::Material>(Additive ? "Particle/Additive" : "Particle");
        m->SetMainTexture(Texture::ParticleDot());
    }
    return m;
}

engine::Mesh* ParticleSystem::BuildMesh(const glm::vec3& camRight, const glm::vec3& camUp, const glm::vec3& camForward) {
    if (particles_.empty() || !mesh_) return nullptr;
    const size_t n = particles_.size();
    auto& verts = mesh_->EditVertices();
    auto& uvs = mesh_->EditUVs();
    auto& cols = mesh_->EditColors();
    auto& nrm = mesh_->EditNormals();
    const size_t oldCount = verts.size();
    verts.resize(n * 4);
    uvs.resize(n * 4);
    cols.resize(n * 4);
    nrm.resize(n * 4);
    const bool local = SimulationSpace == ParticleSpace::Local;
    const glm::mat4& m = GetTransform().LocalToWorld();
    glm::vec3 mn(1e30f), mx(-1e30f);
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles_[i];
        // Simulate drops particles once age reaches lifetime, so t stays below 1 for those it
        // leaves.
        const float t = p.age / p.lifetime;
        // Halved because the corners lie at the centre plus and minus r and u; a size of 0.2 makes
        // a quad 0.2 wide.
        const float size = p.size * glm::mix(SizeOverLifetimeStart, SizeOverLifetimeEnd, t) * 0.5f;
        const glm::vec4 c = p.color * glm::mix(ColorOverLifetimeStart, ColorOverLifetimeEnd, t);
        glm::vec3 centre = local ? glm::vec3(m * glm::vec4(p.position, 1)) : p.position;
        glm::vec3 r, u;
        if (RenderMode == ParticleRenderMode::Stretched) {
            glm::vec3 vel = local ? glm::vec3(m * glm::vec4(p.velocity, 0)) : p.velocity;
            // Removes the part of the velocity that points along the view, so the streak lies flat
            // to the camera and shortens as the particle flies towards it.
            glm::vec3 along = vel - camForward * glm::dot(vel, camForward);
            float len = glm::length(along);
            // A particle with almost no sideways motion has no usable direction, so the camera's
            // up is used rather than dividing by nearly zero.
            u = len > 1e-5f ? along / len : camUp;
            r = glm::normalize(glm::cross(camForward, u));
            // Only the length grows with speed: at 5 units per second across the view and a
            // LengthScale of 2, the factor is 1 + 5 * 0.1 * 2 = 2, a quad twice as long as it is
            // wide.
            u *= size * (1.0f + len * 0.1f * LengthScale);
            r *= size;
        } else if (RenderMode == ParticleRenderMode::Horizontal) {
            float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
            // These axes lie in the world XZ plane and ignore the camera, so the quad stays level,
            // as for a ring on the ground.
            r = glm::vec3(cs, 0, sn) * size;
            u = glm::vec3(-sn, 0, cs) * size;
        } else {
            float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
            r = (camRight * cs + camUp * sn) * size;
            u = (camUp * cs - camRight * sn) * size;
        }
        const size_t k = i * 4;
        // The corners go round the quad in order, and the index pattern below depends on that.
        verts[k + 0] = centre - r - u;
        verts[k + 1] = centre - r + u;
        verts[k + 2] = centre + r + u;
        verts[k + 3] = centre + r - u;
        uvs[k + 0] = {0, 0};
        uvs[k + 1] = {0, 1};
        uvs[k + 2] = {1, 1};
        uvs[k + 3] = {1, 0};
        for (int j = 0; j < 4; ++j) {
            cols[k + j] = c;
            nrm[k + j] = -camForward;
        }
        // The absolute values summed per axis give the furthest any of the four corners reaches,
        // so the bounds cover rotated and stretched quads as well.
        glm::vec3 e = glm::abs(r) + glm::abs(u);
        mn = glm::min(mn, centre - e);
        mx = glm::max(mx, centre + e);
    }
    // Quad i uses the same six indices whatever the particle count, so indices_ only grows and a
    // smaller count passes just its front part. For i = 2 the base is 8 and the indices are 8, 9,
    // 10, 8, 10, 11.
    if (n * 4 != oldCount || indices_.size() != n * 6) {
        if (indices_.size() < n * 6) {
            const size_t from = indices_.size() / 6;
            indices_.resize(n * 6);
            for (size_t i = from; i < n; ++i) {
                const uint32_t b = static_cast<uint32_t>(i * 4);
                const uint32_t q[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
                std::copy(q, q + 6, indices_.begin() + i * 6);
            }
        }
        mesh_->SetTriangles(indices_.data(), n * 6, 0, false);
    }
    mesh_->SetBounds(Bounds::FromMinMax(mn, mx));
    // The arrays were written in place through the references taken above, so the mesh is told of
    // the change once they are complete.
    mesh_->MarkVerticesChanged();
    return mesh_.get();
}

}  // namespace engine
