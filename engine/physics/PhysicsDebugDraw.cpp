/*
 * Collects coloured line segments once a frame and draws them as a single mesh of thin quads
 * turned toward the camera. One static State holds the switch, the line width, the added sources
 * and the last list, so these settings outlive an App. SetEnabled, AddSource and SetLineWidth
 * change that state, and DebugLineView reads it in LateUpdate, asks the physics world and the
 * enabled sources for lines, then rebuilds the mesh. Ensure adds the view to the current App,
 * which SetEnabled(true) does as well.
 */
#include "engine/physics/PhysicsDebugDraw.h"

#include <algorithm>
#include <memory>

#include "engine/core/App.h"
#include "engine/core/Subsystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {

struct Source {
    std::string name;
    std::function<bool()> enabled;
    PhysicsDebugDraw::Fill fill;
};

struct State {
    bool physicsOn = false;
    float width = 0.0015f;
    std::vector<Source> sources;
    std::vector<DebugLine> lines;
};
State& S() {
    static State s;
    return s;
}

// Gathers the enabled sources after every component has moved, and turns the segments into one
// camera-facing ribbon mesh drawn with the renderer's line shader: one draw for the whole view.
class DebugLineView : public Subsystem {
public:
    const char* Name() const override { return "DebugLines"; }

    void LateUpdate() override {
        State& s = S();
        s.lines.clear();
        if (s.physicsOn)
            if (PhysicsWorld* w = PhysicsWorld::Find()) w->DebugDraw(s.lines);
        for (auto& src : s.sources)
            if (src.enabled && src.enabled()) src.fill(s.lines);
        // Without lines the object is hidden, since the mesh would still hold an earlier frame's
        // quads.
        if (s.lines.empty()) {
            if (object_) object_->SetActive(false);
            return;
        }
        Camera* cam = Camera::Main();
        if (!cam) return;  // nobody to face; the list is still there for tools
        EnsureObject();
        object_->SetActive(true);
        Build(cam->GetTransform().Position(), s.width);
    }

private:
    void EnsureObject() {
        if (object_) return;
        App* app = App::Current();
        SceneObject* o = app->CreateObject("PhysicsDebugDraw");
        app->DontDestroyOnLoad(o);
        mesh_ = std::make_shared<Mesh>();
        mesh_->SetName("debug lines");
        o->AddComponent<MeshFilter>()->SetSharedMesh(mesh_);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::make_shared<Material>("Line"));
        r->SetShadowCasting(false);
        r->ReceiveShadows = false;
        object_ = o;
    }

    void Build(const glm::vec3& eye, float width) {
        const auto& lines = S().lines;
        auto& v = mesh_->EditVertices();
        auto& c = mesh_->EditColors();
        auto& uv = mesh_->EditUVs();
        auto& nr = mesh_->EditNormals();
        const size_t n = lines.size();
        v.resize(n * 4);
        c.resize(n * 4);
        uv.resize(n * 4);
        nr.resize(n * 4);
        indices_.resize(n * 6);
        // Needs at least one line, or the bounds stay inverted; LateUpdate returns early on an
        // empty list.
        glm::vec3 mn(1e30f), mx(-1e30f);
        for (size_t i = 0; i < n; ++i) {
            const DebugLine& l = lines[i];
            const glm::vec3 mid = (l.a + l.b) * 0.5f;
            glm::vec3 toEye = eye - mid;
            // Perpendicular to both the line and the view direction, so the quad faces the eye. A
            // line of no length, or one pointing straight at the eye, gives a zero cross product
            // and falls back to the Y axis.
            glm::vec3 side = glm::cross(l.b - l.a, toEye);
            const float len = glm::length(side);
            side = len > 1e-9f ? side / len : glm::vec3(0, 1, 0);
            // Half the width: at 10 units away and 0.0015 the line is 0.015 wide, at 0.5 units the
            // floor of 0.001 applies.
            side *= std::max(1e-3f, glm::length(toEye) * width) * 0.5f;
            const size_t k = i * 4;
            v[k] = l.a - side;
            v[k + 1] = l.a + side;
            v[k + 2] = l.b + side;
            v[k + 3] = l.b - side;
            for (size_t j = 0; j < 4; ++j) {
                c[k + j] = l.color;
                nr[k + j] = glm::vec3(0, 1, 0);
            }
            uv[k] = {0, 0};
            uv[k + 1] = {0, 1};
            uv[k + 2] = {1, 1};
            uv[k + 3] = {1, 0};
            const uint32_t b = static_cast<uint32_t>(k);
            const uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(quad, quad + 6, indices_.begin() + static_cast<std::ptrdiff_t>(i * 6));
            mn = glm::min(mn, glm::min(l.a, l.b));
            mx = glm::max(mx, glm::max(l.a, l.b));
        }
        mesh_->MarkVerticesChanged();
        mesh_->SetTriangles(indices_, 0, false);
        mesh_->SetBounds(Bounds((mn + mx) * 0.5f, mx - mn + glm::vec3(0.1f)));
    }

    Ref<SceneObject> object_;
    std::shared_ptr<Mesh> mesh_;
    std::vector<uint32_t> indices_;
};

}  // namespace

// Does nothing without an App. The switch keeps its value then, and PhysicsWorld::Get calls this
// again in a later App.
void PhysicsDebugDraw::Ensure() {
    App* app = App::Current();
    if (app && !app->GetSubsystem<DebugLineView>()) app->AddSubsystem<DebugLineView>();
}

void PhysicsDebugDraw::SetEnabled(bool on) {
    S().physicsOn = on;
    if (on) Ensure();
}

bool PhysicsDebugDraw::IsEnabled() { return S().physicsOn; }

void PhysicsDebugDraw::AddSource(const std::string& name, std::function<bool()> enabled, Fill fill) {
    auto& list = S().sources;
    // A source of the same name is replaced and moves to the end of the order.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Source& s) { return s.name == name; }), list.end());
    list.push_back({name, std::move(enabled), std::move(fill)});
}

void PhysicsDebugDraw::SetLineWidth(float shareOfDistance) {
    // Zero, negative, NaN and values from 1 up leave the old width.
    if (shareOfDistance > 0.0f && shareOfDistance < 1.0f) S().width = shareOfDistance;
}
float PhysicsDebugDraw::LineWidth() { return S().width; }

const std::vector<DebugLine>& PhysicsDebugDraw::LastLines() { return S().lines; }

}  // namespace engine
