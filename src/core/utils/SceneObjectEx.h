// Scene-object conveniences used across levels and props: single-axis position and scale access,
// delayed calls, layer tests, the world box an object covers and get-or-add of components.
#pragma once
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/App.h"
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

namespace Utils {

struct SceneObjectEx {
    // Destroyed at the end of the frame.
    static void Destroy(engine::SceneObject* g) { engine::Destroy(g); }
    // Waits `delay` seconds, then calls `action`; start it on a component.
    static engine::Routine DelayedCall(float delay, std::function<void()> action) {
        co_await engine::WaitSeconds(delay);
        if (action) action();
    }
    static bool LayerInsideMask(const engine::SceneObject& g, uint32_t mask) {
        int layer = g.Layer();
        return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
    }

    // World boxes of an object's own renderers or colliders. Rendering and physics install theirs;
    // with none installed an object covers only its position.
    using BoundsSource = std::function<std::vector<engine::Bounds>(const engine::SceneObject&)>;
    static void SetRendererBounds(BoundsSource s) { RendererSource() = std::move(s); }
    static void SetColliderBounds(BoundsSource s) { ColliderSource() = std::move(s); }
    // Starts as the point at g's position and grows over the renderers, then the colliders, of g
    // and its descendants.
    static engine::Bounds GetBounds(const engine::SceneObject& g) {
        engine::Bounds b(g.GetTransform().Position(), glm::vec3(0.0f));
        for (const BoundsSource* src : {&RendererSource(), &ColliderSource()}) {
            if (!*src) continue;
            Visit(g, [&](const engine::SceneObject& o) {
                for (const engine::Bounds& x : (*src)(o)) b.Encapsulate(x);
            });
        }
        return b;
    }

    static float x(const engine::SceneObject& g) { return g.GetTransform().Position().x; }
    static float y(const engine::SceneObject& g) { return g.GetTransform().Position().y; }
    static float z(const engine::SceneObject& g) { return g.GetTransform().Position().z; }
    static void x(engine::SceneObject& g, float v) { SetAxis(g, 0, v); }
    static void y(engine::SceneObject& g, float v) { SetAxis(g, 1, v); }
    static void z(engine::SceneObject& g, float v) { SetAxis(g, 2, v); }
    static float lsx(const engine::SceneObject& g) { return g.GetTransform().LocalScale().x; }
    static float lsy(const engine::SceneObject& g) { return g.GetTransform().LocalScale().y; }
    static float lsz(const engine::SceneObject& g) { return g.GetTransform().LocalScale().z; }
    static void lsx(engine::SceneObject& g, float v) { SetScaleAxis(g, 0, v); }
    static void lsy(engine::SceneObject& g, float v) { SetScaleAxis(g, 1, v); }
    static void lsz(engine::SceneObject& g, float v) { SetScaleAxis(g, 2, v); }
    static glm::vec2 xy(const glm::vec3& v) { return {v.x, v.y}; }
    static glm::vec2 xz(const glm::vec3& v) { return {v.x, v.z}; }
    static glm::vec2 yz(const glm::vec3& v) { return {v.y, v.z}; }
    static float Distance(const engine::Component& a, const engine::Component& b) {
        return glm::distance(a.GetTransform().Position(), b.GetTransform().Position());
    }
    template <class T>
    static T* GetOrAddComponent(engine::SceneObject& g) {
        if (T* c = g.GetComponent<T>()) return c;
        return g.AddComponent<T>();
    }

private:
    static BoundsSource& RendererSource() {
        static BoundsSource s;
        return s;
    }
    static BoundsSource& ColliderSource() {
        static BoundsSource s;
        return s;
    }
    static void Visit(const engine::SceneObject& g, const std::function<void(const engine::SceneObject&)>& fn) {
        fn(g);
        for (engine::Transform* c : g.GetTransform().Children()) Visit(*c->GetSceneObject(), fn);
    }
    static void SetAxis(engine::SceneObject& g, int axis, float v) {
        glm::vec3 p = g.GetTransform().Position();
        p[axis] = v;
        g.GetTransform().SetPosition(p);
    }
    static void SetScaleAxis(engine::SceneObject& g, int axis, float v) {
        glm::vec3 s = g.GetTransform().LocalScale();
        s[axis] = v;
        g.GetTransform().SetLocalScale(s);
    }
};

}  // namespace Utils
