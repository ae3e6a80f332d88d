/*
 * Turns a seed and authored ranges into a list of blade matrices, then submits a prefix of that
 * list each frame. Generate fills the matrices and their bounds together; Start calls it when
 * there is a renderer, and Matrices calls it on first use otherwise. Later changes to the size,
 * density or blade ranges take effect when Generate is called again.
 */
#include "effects/GrassRenderer.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"

void GrassRenderer::Start() {
    if (engine::Graphics::Accepting()) Generate();
}

const std::vector<glm::mat4>& GrassRenderer::Matrices() const {
    if (!laidOut_) const_cast<GrassRenderer*>(this)->Generate();
    return matrices_;
}

void GrassRenderer::Generate() {
    // Set before the checks so that a patch that fails them is not laid out, and logged, again on
    // each request.
    laidOut_ = true;
    matrices_.clear();
    bounds_ = engine::Bounds();
    double area = double(Size.x) * double(Size.y);
    double wanted = std::floor(area * double(Density));
    if (!std::isfinite(wanted) || Size.x < 0.0f || Size.y < 0.0f) {
        engine::Log::Error("GrassRenderer {0}: size {1} x {2} and density {3} make no patch; no grass is drawn", GetName(), Size.x, Size.y,
                           Density);
        return;
    }
    // The cap comes before the cast, because a double beyond the int64 range has no defined
    // conversion.
    int64_t count = wanted > 1e9 ? int64_t(1e9) : int64_t(wanted);
    // A 20 by 10 patch at density 10 wants 2000 blades, keeps 1023, and is recommended floor(1023
    // / 200) = 5.
    if (count >= kMaxInstances + 1) {
        engine::Log::Warning("Grass number {0} exceeded. Max {1}. Recommended density = {2}", count, kMaxInstances,
                             int64_t(std::floor(double(kMaxInstances) / area)));
        count = kMaxInstances;
    }
    // A zero area or a negative density ends here with no blades and no message, so front() below
    // can count on an element.
    if (count <= 0) return;
    // The patch's own stream: the same Seed lays the same blades, whatever else the game draws.
    std::mt19937 rng(static_cast<uint32_t>(Seed));
    auto uniform = [&](float a, float b) { return a + (b - a) * std::uniform_real_distribution<float>(0.0f, 1.0f)(rng); };
    glm::vec3 origin = GetTransform().Position();
    matrices_.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        float x = uniform(-0.5f, 0.5f) * Size.x;
        float z = uniform(-0.5f, 0.5f) * Size.y;
        glm::vec3 scale(uniform(ScaleMin.x, ScaleMax.x), uniform(ScaleMin.y, ScaleMax.y), uniform(ScaleMin.z, ScaleMax.z));
        glm::vec3 euler(uniform(RotationMin.x, RotationMax.x), uniform(RotationMin.y, RotationMax.y), uniform(RotationMin.z, RotationMax.z));
        // Scale applies first, then rotation, then the move to the world position. Of the object's
        // own transform, just the position is used.
        glm::mat4 m = glm::translate(glm::mat4(1.0f), origin + glm::vec3(x, 0.0f, z)) * glm::mat4_cast(glm::quat(glm::radians(euler)));
        matrices_.push_back(glm::scale(m, scale));
    }
    // The blades never move: their box is measured once and lets the cameras skip the patch.
    const engine::Bounds blade = Mesh ? Mesh->GetBounds() : engine::Bounds();
    // Seeding with the first blade's box keeps the default box out of the union.
    bounds_ = blade.Transformed(matrices_.front());
    for (const glm::mat4& m : matrices_) bounds_.Encapsulate(blade.Transformed(m));
}

size_t GrassRenderer::DrawnCount() const {
    const std::vector<glm::mat4>& blades = Matrices();
    if (blades.empty()) return 0;
    const double share = double(engine::RenderSettings::DecorationDensity());
    // Rounding up leaves at least one blade for a share above zero: 10 blades at 0.25 give 3. The
    // min covers a share above 1.
    return std::min(blades.size(), size_t(std::ceil(double(blades.size()) * share)));
}

void GrassRenderer::Update() {
    if (!Mesh || !Material || !engine::Graphics::Accepting()) return;
    // DrawnCount lays out the blades when needed, so it must run before matrices_.data() and
    // bounds_ are read.
    const size_t n = DrawnCount();
    if (n == 0) return;
    engine::Graphics::DrawMeshInstanced(Mesh, 0, Material, matrices_.data(), n, bounds_, false);
}

static engine::TypeBuilder<GrassRenderer> g_grassType = engine::TypeBuilder<GrassRenderer>("GrassRenderer")
                                                            .Base<engine::Component>()
                                                            .Field("Mesh", &GrassRenderer::Mesh)
                                                            .Field("Material", &GrassRenderer::Material)
                                                            .Field("Seed", &GrassRenderer::Seed)
                                                            .Field("Size", &GrassRenderer::Size)
                                                            .Field("Density", &GrassRenderer::Density)
                                                            .Field("RotationMin", &GrassRenderer::RotationMin)
                                                            .Field("RotationMax", &GrassRenderer::RotationMax)
                                                            .Field("ScaleMin", &GrassRenderer::ScaleMin)
                                                            .Field("ScaleMax", &GrassRenderer::ScaleMax);
