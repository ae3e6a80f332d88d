/*
 * Keeps a scene object's components and its active state in step with the transform tree.
 * Attaching a component or destroying the object drops the remembered GetComponent answers.
 * SetActive and OnParentChanged both end in RefreshActive, which carries the result down the
 * children and tells the App; until the App has adopted the object, neither goes that far.
 */
#include "engine/core/SceneObject.h"

#include <atomic>

#include "engine/core/App.h"
#include "engine/core/Component.h"

namespace engine {

SceneObject::SceneObject(std::string name) : transform_(this) { name_ = std::move(name); }

namespace detail {
// Pre-increment makes the first slot 1, which leaves 0 to mark an empty Memo.
uint32_t NextComponentLookupSlot() {
    static std::atomic<uint32_t> next{0};
    return ++next;
}
}  // namespace detail

SceneObject::~SceneObject() {
    // Components go first so their handles die before the object's.
    components_.clear();
    ForgetLookups();
}

void SceneObject::SetLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

void SceneObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (Transform* c : transform_.Children()) c->GetSceneObject()->SetLayerRecursively(layer);
}

// A component stays findable until the end of the frame it was destroyed in, like its handles.
bool SceneObject::IsDead(const Component* c) { return c->finalized_; }

Component* SceneObject::AttachComponent(std::unique_ptr<Component> c, bool runHooks) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    // A remembered "none" for this type would otherwise hide the new component from GetComponent.
    ForgetLookups();
    if (adopted_ && App::Current()) App::Current()->NoteComponentChange(raw);
    if (runHooks && adopted_) App::Current()->OnComponentAttached(raw);
    return raw;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!adopted_) return;
    bool parentActive = !transform_.Parent() || transform_.Parent()->GetSceneObject()->ActiveInHierarchy();
    RefreshActive(parentActive);
}

void SceneObject::OnParentChanged() {
    if (!adopted_) return;
    Transform* p = transform_.Parent();
    if (p) scene_ = p->GetSceneObject()->scene_;
    RefreshActive(!p || p->GetSceneObject()->ActiveInHierarchy());
}

void SceneObject::RefreshActive(bool parentActive) {
    bool now = activeSelf_ && parentActive && !pendingDestroy_;
    // Children depend on this node only through this value, so if it is unchanged the subtree is
    // already right.
    if (now == activeInHierarchy_) return;
    // Stored before the App is told, so ActiveInHierarchy already gives the new value there.
    activeInHierarchy_ = now;
    App::Current()->OnActiveChanged(this);
    for (Transform* c : transform_.Children()) c->GetSceneObject()->RefreshActive(now);
}

void SceneObject::ReserveComponents(size_t more) { components_.reserve(components_.size() + more); }

}  // namespace engine
