// Behaviour attached to a scene object. The App calls the hooks: Awake when created (or when its
// object first becomes active), OnEnable/OnDisable as it becomes active and enabled or not, Start
// before its first Update, Update each frame, FixedUpdate each physics step, LateUpdate after all
// updates, OnDestroy at the end of the frame it was destroyed in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

namespace engine {

struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject* GetSceneObject() const { return owner_; }
    Transform& GetTransform() const { return owner_->GetTransform(); }
    const std::string& GetName() const { return owner_->GetName(); }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy() && awoken_ && !destroyed_; }
    bool IsDestroyed() const { return destroyed_; }

    template <class T> T* GetComponent() const { return owner_->GetComponent<T>(); }
    template <class T> std::vector<T*> GetComponents() const { return owner_->GetComponents<T>(); }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        return owner_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return owner_->GetComponentsInChildren<T>(includeInactive);
    }
    template <class T> T* GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }

    // Starts a routine owned by this component; it runs until its first wait at once.
    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(const RoutineHandle& h);
    void StopAllRoutines();
    // Calls fn after `seconds` (scaled time, or real time when unscaled), unless this dies first.
    RoutineHandle Invoke(std::function<void()> fn, float seconds, bool unscaled = false);

    // The registered type of this component (set by the registry's factory); may be null for
    // components created directly in code from unregistered classes.
    const TypeInfo* GetTypeInfo() const { return typeInfo_; }
    void SetTypeInfo(const TypeInfo* t) { typeInfo_ = t; }
    int ExecutionOrder() const;
    // A small number for this component's concrete class, the same for every component of it.
    uint32_t ClassNumber() const { return classIndex_ ? classIndex_ : AssignClassNumber(); }

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    // Whether this type wants per-frame hooks at all; the App skips the call for those that don't.
    virtual bool WantsUpdate() const { return true; }
    virtual bool WantsFixedUpdate() const { return true; }
    virtual bool WantsLateUpdate() const { return true; }

private:
    friend class App;
    friend class SceneObject;
    uint32_t AssignClassNumber() const;
    SceneObject* owner_ = nullptr;
    const TypeInfo* typeInfo_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;       // Destroy requested (runs OnDestroy at frame end)
    bool registered_ = false;      // known to the App's update lists
    bool finalized_ = false;       // OnDestroy ran; about to be deleted
    uint64_t sequence_ = 0;
    mutable uint32_t classIndex_ = 0;  // ClassNumber(), given on first need (0: none yet)
};

namespace detail {
constexpr std::ptrdiff_t kCastUnknown = PTRDIFF_MIN + 1;
constexpr std::ptrdiff_t kCastNone = PTRDIFF_MIN;
// Per target type, what the cast does to each concrete class: a pointer offset, or one of the
// above. Never destroyed, so components that die at exit can still be asked.
template <class T> std::vector<std::ptrdiff_t>& CastOffsets() {
    static auto* offsets = new std::vector<std::ptrdiff_t>();
    return *offsets;
}
}  // namespace detail

// dynamic_cast<T*> of a component, worked out once per concrete class: the UI, the strip and the
// finds ask the same kinds of components the same questions every frame, and a failed or sideways
// dynamic_cast walks the class tree comparing type names. (The offset of a base within one most
// derived class never changes.)
template <class T> T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    const uint32_t ix = c->ClassNumber();
    std::vector<std::ptrdiff_t>& offsets = detail::CastOffsets<std::remove_cv_t<T>>();
    if (ix < offsets.size() && offsets[ix] != detail::kCastUnknown)
        return offsets[ix] == detail::kCastNone ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offsets[ix]);
    T* t = dynamic_cast<T*>(c);
    if (ix >= offsets.size()) offsets.resize(ix + 64, detail::kCastUnknown);
    offsets[ix] = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : detail::kCastNone;
    return t;
}

}  // namespace engine
