#include "core/utils/SceneObjectEx.h"

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace Utils {
namespace {

// The game links rendering and physics, so an object's box always grows over what it draws and
// what it collides with.
const bool installed_ = [] {
    SceneObjectEx::SetRendererBounds([](const engine::SceneObject& o) {
        std::vector<engine::Bounds> out;
        for (const engine::MeshRenderer* r : o.GetComponents<engine::MeshRenderer>())
            if (r->Enabled()) out.push_back(r->GetBounds());
        return out;
    });
    SceneObjectEx::SetColliderBounds([](const engine::SceneObject& o) {
        std::vector<engine::Bounds> out;
        for (const engine::Collider* c : o.GetComponents<engine::Collider>())
            if (c->Enabled()) out.push_back(c->GetBounds());
        return out;
    });
    return true;
}();

}  // namespace
}  // namespace Utils
