// A node of a scene: name, tag, layer, active flag, a transform and the components that give it
// behaviour. Scene objects are created and destroyed through the App so that lifecycle hooks run
// at the right points of the frame.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Scene;
template <class T> T* ComponentCast(Component* c);
class App;

namespace detail {
// A small number per C++ type asked for by GetComponent, so an object can remember answers
// without hashing type names. Two numbers for one type (one per shared library) only cost a miss.
uint32_t NextComponentLookupSlot();
template <class T> uint32_t ComponentLookupSlot() {
    static const uint32_t slot = NextComponentLookupSlot();
    return slot;
}
}  // namespace detail

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "SceneObject");
    ~SceneObject() override;

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    void SetLayerRecursively(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Scene* GetScene() const { return scene_; }
    bool IsPendingDestroy() const { return pendingDestroy_; }

    template <class T, class... A> T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    // Adds a component created elsewhere (the scene loader, by type name).
    Component* AttachComponent(std::unique_ptr<Component> c, bool runHooks = true);

    // The first live component of type T. The answer (also "none") is remembered until the
    // component list changes: the UI and physics ask the same objects the same questions every
    // frame.
    template <class T> T* GetComponent() const {
        const uint32_t slot = detail::ComponentLookupSlot<T>();
        for (const Memo& m : memo_)
            if (m.slot == slot) return static_cast<T*>(m.found);
        T* found = nullptr;
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !IsDead(c.get())) { found = t; break; }
        memo_[memoNext_] = Memo{slot, found};
        memoNext_ = static_cast<uint8_t>((memoNext_ + 1) % kMemoSize);
        return found;
    }
    template <class T> bool TryGetComponent(T*& out) const { out = GetComponent<T>(); return out != nullptr; }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !IsDead(c.get())) out.push_back(t);
        return out;
    }
    // Makes room for `more` components beyond those it has, for objects that get components in
    // play (a body that strips weld to other bodies with joints).
    void ReserveComponents(size_t more);
    // The same into a caller's list (cleared first, capacity kept).
    template <class T> void GetComponents(std::vector<T*>& out) const {
        out.clear();
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !IsDead(c.get())) out.push_back(t);
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.Children())
            if (T* t = c->GetSceneObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // The same into a caller's list (cleared first, capacity kept), for callers that ask each frame.
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        CollectInChildren<T>(out, includeInactive);
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->Parent())
            if (T* c = t->GetSceneObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Called by Transform when the parent changes: activity follows the new parent.
    void OnParentChanged();

private:
    friend class App;
    friend class Component;
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !IsDead(c.get())) out.push_back(t);
        for (Transform* c : transform_.Children()) c->GetSceneObject()->CollectInChildren<T>(out, includeInactive);
    }
    static bool IsDead(const Component* c);
    void RefreshActive(bool parentActive);
    // Called whenever components_ or a component's liveness changes.
    void ForgetLookups() const { memo_ = {}; }

    struct Memo {
        uint32_t slot = 0;  // 0: empty (slots start at 1)
        void* found = nullptr;
    };
    static constexpr int kMemoSize = 8;

    Transform transform_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true once the App adopts the object
    bool pendingDestroy_ = false;
    bool adopted_ = false;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::array<Memo, kMemoSize> memo_{};
    mutable uint8_t memoNext_ = 0;
};

}  // namespace engine
