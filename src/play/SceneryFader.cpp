/*
 * Each LateUpdate gathers the renderers that cross a sight line from this object's position to one
 * of several heights on the target, lowers their Opacity step by step, and raises it again on
 * those no longer in the way. A cheap test of world boxes comes first, the closer per-mesh test in
 * Blocks after it. The faded list carries over between frames, so a renderer keeps recovering
 * after it has left the blocking list, until it is back at 1.
 */
#include "play/SceneryFader.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "play/Player.h"

static engine::TypeBuilder<SceneryFader> reg_ = engine::TypeBuilder<SceneryFader>("SceneryFader")
                                                    .Base<engine::Component>()
                                                    .Field("Target", &SceneryFader::Target)
                                                    .Field("FadedOpacity", &SceneryFader::FadedOpacity)
                                                    .Field("FadeSpeed", &SceneryFader::FadeSpeed)
                                                    .Field("SightHeights", &SceneryFader::SightHeights);

namespace {
// Strips, coins and the interface are never scenery, and the player is what is looked at.
constexpr const char* kNeverFaded[] = {"Tape", "Coin", "UI", "Player"};
}  // namespace

bool SceneryFader::Blocks(const engine::MeshRenderer& renderer, const glm::vec3& eye, const glm::vec3& point) {
    const auto mesh = renderer.GetMesh();
    if (!mesh || mesh->VertexCount() == 0) return false;
    // In the mesh's own space its box is tight even when the object is turned (a swinging ball).
    const glm::mat4 toLocal = glm::inverse(renderer.GetTransform().LocalToWorld());
    // The transform keeps straight lines straight, so the sight line can be clipped as a segment
    // in mesh space; w = 1 makes the translation count.
    const glm::vec3 a = glm::vec3(toLocal * glm::vec4(eye, 1.0f));
    const glm::vec3 b = glm::vec3(toLocal * glm::vec4(point, 1.0f));
    const engine::Bounds box = mesh->GetBounds();
    if (box.Contains(b)) return false;
    const glm::vec3 lo = box.Min(), hi = box.Max(), d = b - a;
    // The part of the segment inside the slabs tested so far, with 0 at the eye and 1 at the
    // point; each axis can only narrow it.
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing by d would be meaningless, and the line lies
        // between them along its whole length or misses the box.
        if (std::abs(d[i]) < 1e-7f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        // Where the line enters and leaves this slab: with a = -4, d = 8 and faces at -1 and 1, ta
        // is 0.375 and tb 0.625. With a negative d they come out reversed, hence the swap.
        float ta = (lo[i] - a[i]) / d[i], tb = (hi[i] - a[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

engine::SceneObject* SceneryFader::FindTarget() {
    // The player is searched for only while Target is empty, then kept. With no target nothing
    // blocks, and whatever was faded turns solid again.
    if (!Target)
        if (auto* p = engine::FindObjectOfType<Player>()) Target = p->GetSceneObject();
    return Target.Get();
}

bool SceneryFader::Ignored(const engine::MeshRenderer& r, const engine::Transform& target) const {
    if (!r.IsActiveAndEnabled() || r.Materials.empty()) return true;
    if (ignoredLayers & (1 << (r.GetSceneObject()->Layer() & 31))) return true;
    const engine::Transform& t = r.GetTransform();
    // What rides on the camera (coins flying to the counter, confetti) is not in the way either.
    return &t == &target || t.IsChildOf(&target) || t.IsChildOf(&GetTransform());
}

void SceneryFader::LateUpdate() {
    // Nothing is drawn in a headless run: the sight lines would cost the campaign a tenth of its time.
    if (!engine::Graphics::Accepting()) return;
    // -1 means the mask has not been built yet; a name without a layer adds no bit to it.
    if (ignoredLayers < 0) {
        ignoredLayers = 0;
        for (const char* name : kNeverFaded)
            if (int l = engine::Layers::NameToLayer(name); l >= 0) ignoredLayers |= 1 << (l & 31);
    }
    blocking.clear();
    if (engine::SceneObject* target = FindTarget(); target && target->ActiveInHierarchy()) {
        const engine::Transform& tt = target->GetTransform();
        const glm::vec3 eye = GetTransform().Position(), feet = tt.Position();
        // The box around every sight line: most of the level is nowhere near it.
        engine::Bounds lines = engine::Bounds::FromMinMax(glm::min(eye, feet), glm::max(eye, feet));
        for (float h : SightHeights) lines.Encapsulate(feet + glm::vec3(0.0f, h, 0.0f));
        for (engine::MeshRenderer* r : engine::RenderWorld::Renderers()) {
            if (Ignored(*r, tt) || !r->GetBounds().Intersects(lines)) continue;
            for (float h : SightHeights)
                if (Blocks(*r, eye, feet + glm::vec3(0.0f, h, 0.0f))) {
                    // One covered height is enough. Leaving the loop here lists each renderer
                    // once, so it loses one step a frame however many lines it crosses.
                    blocking.push_back(r);
                    break;
                }
        }
    }
    // At FadeSpeed 5 and a frame of 0.02 s the step is 0.1, so going from 1 to 0.3 takes about
    // seven frames.
    const float step = FadeSpeed * engine::Time::DeltaTime();
    const float low = std::clamp(FadedOpacity, 0.0f, 1.0f);
    for (engine::MeshRenderer* r : blocking) {
        r->Opacity = std::max(low, std::min(r->Opacity, 1.0f) - step);
        // Listed once only, or the way back would add several steps in one frame.
        if (std::none_of(faded.begin(), faded.end(), [r](const auto& f) { return f.Get() == r; })) faded.emplace_back(r);
    }
    // Runs backwards because erasing an entry shifts the ones after it, which have already been
    // handled.
    for (size_t i = faded.size(); i-- > 0;) {
        engine::MeshRenderer* r = faded[i].Get();
        if (r && std::find(blocking.begin(), blocking.end(), r) != blocking.end()) continue;
        if (r) r->Opacity = std::min(1.0f, r->Opacity + step);
        if (!r || r->Opacity >= 1.0f) faded.erase(faded.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Restores full opacity at once instead of by steps, since the gradual way back depends on
// LateUpdate. The value is 1, not what a renderer had before it was faded.
void SceneryFader::OnDisable() {
    for (const auto& f : faded)
        if (engine::MeshRenderer* r = f.Get()) r->Opacity = 1.0f;
    faded.clear();
}
