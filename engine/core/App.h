// The runtime: owns scenes, scene objects and their components, runs the frame loop, the fixed
// physics steps, routines and the subsystems. One App is current at a time (the game has one;
// every test makes its own).
//
// Frame order: input (subsystems' BeginFrame), Start of new components, Update in execution order,
// routine steps, subsystems' Update (tweens, agents), fixed steps at 0.02 s through an accumulator
// (FixedUpdate, then the simulation, then its buffered events), LateUpdate, subsystems' LateUpdate,
// routines waiting for the end of frame, deferred destruction, scene operations, rendering.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Subsystem.h"
#include "nlohmann/json_fwd.hpp"

namespace engine {

struct AppConfig {
    bool headless = true;
    float fixedFrameTime = 1.0f / 60.0f;   // frame time used by Frame() when none is given
    float fixedStep = 0.02f;
    int maxFixedStepsPerFrame = 8;
    uint64_t seed = 1;
    std::string contentDir = "content";
    std::string dataDir;                   // empty: no persistent files
};

class App {
public:
    explicit App(AppConfig config = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App* Current();
    const AppConfig& Config() const { return config_; }

    // ---- objects ----
    // A new active object at the root of `scene` (the active scene when null), or under `parent`.
    SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr, Scene* scene = nullptr);
    // Builds an object tree without running hooks; Adopt() later runs Awake/OnEnable in order.
    SceneObject* CreateDetached(const std::string& name, Transform* parent, Scene* scene);
    void Adopt(const std::vector<SceneObject*>& roots);
    void Destroy(SceneObject* obj);
    void Destroy(Component* c);
    void Destroy(SceneObject* obj, float delay);
    void DestroyImmediate(SceneObject* obj);
    // Moves a root object into the run-long scene so level loads do not destroy it.
    void DontDestroyOnLoad(SceneObject* obj);
    size_t ObjectCount() const { return objects_.size(); }
    // Objects made since the App began (with ObjectCount, tells a frame that made and destroyed
    // one apart from a frame that did neither).
    uint64_t ObjectsMade() const { return made_; }

    // Components of a type, in creation order. The answers are kept per type until a component
    // that is one (or one of a class this type has not met yet) is added, destroyed, adopted,
    // activated or deactivated, so asking every frame costs a scan only after something changed
    // for that type: coins, particles and texts made each frame leave the joints' list alone.
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        const std::vector<void*>& found = TypedComponents(detail::ComponentLookupSlot<T>(), includeInactive, &CastTo<T>);
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectObjectsOfType(out, includeInactive);
        return out;
    }
    // The same into a caller's list (cleared first, capacity kept), for callers that ask often.
    template <class T> void CollectObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        const std::vector<void*>& found = TypedComponents(detail::ComponentLookupSlot<T>(), includeInactive, &CastTo<T>);
        out.clear();
        out.reserve(found.size());
        for (void* p : found) out.push_back(static_cast<T*>(p));
    }
    // Makes every find above scan again (a change the App cannot name a component for).
    void NoteStructureChange() { ++structure_; }
    // A change to `c` (added, destroyed, its object adopted, activated or deactivated) that can
    // alter what the finds for its class and its bases return.
    void NoteComponentChange(Component* c);
    // Every live component of every loaded scene, in creation order.
    std::vector<Component*> AllComponents(bool includeInactive = false) const;
    SceneObject* FindObjectByName(const std::string& name) const;
    std::vector<SceneObject*> FindObjectsWithTag(const std::string& tag) const;

    // ---- scenes ----
    void SetBuildList(std::vector<std::string> scenePaths);
    // Reads content/<file> with a "scenes" array of paths relative to the content directory.
    bool LoadBuildList(const std::string& file = "build.json");
    // The same from a parsed document; `file` names it in errors.
    bool LoadBuildList(const nlohmann::json& doc, const std::string& file);
    int SceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
    const std::vector<std::string>& BuildList() const { return buildList_; }
    AsyncOp LoadSceneAsync(int buildIndex);
    AsyncOp UnloadSceneAsync(Scene* scene);
    // Loads a scene file at once (tools, tests, the boot scene). Null on error.
    Scene* LoadSceneImmediate(int buildIndex);
    Scene* LoadSceneFileImmediate(const std::string& path, int buildIndex = -1);
    Scene* CreateScene(const std::string& name, int buildIndex = -1);
    Scene* GetActiveScene() const { return activeScene_; }
    void SetActiveScene(Scene* s);
    std::vector<Scene*> Scenes() const;
    Scene* GetSceneByBuildIndex(int buildIndex) const;
    Scene* PersistentScene() const { return persistent_; }
    std::vector<SceneObject*> RootObjects(const Scene* scene) const;

    // ---- frame ----
    void Frame();            // one frame of the configured fixed frame time
    void Frame(float dt);    // one frame of dt real seconds
    void RunFrames(int n) { for (int i = 0; i < n && !quit_; ++i) Frame(); }
    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }
    // A scene is being loaded or unloaded over the next frames.
    bool SceneOperationsPending() const { return !sceneOps_.empty(); }
    void SetFixedStep(float s);

    // ---- routines ----
    RoutineHandle StartRoutine(Component* owner, Routine r);
    void StopRoutines(Component* owner);
    size_t RoutineCount() const { return routines_.size() + pendingRoutines_.size(); }

    // ---- subsystems ----
    template <class T> T* GetSubsystem() const {
        for (auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    template <class T, class... A> T* AddSubsystem(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = s.get();
        subsystems_.push_back(std::move(s));
        return raw;
    }
    // Called each frame after Update and routines with the scaled and unscaled frame time.
    void SetFrameCallback(std::function<void(float, float)> fn) { frameCallbacks_.push_back(std::move(fn)); }

    // Hooks from SceneObject/Component (not for game code).
    void OnComponentAttached(Component* c);
    void OnActiveChanged(SceneObject* obj);
    void OnComponentEnabled() { startsDue_ = true; }

private:
    struct RoutineEntry {
        Ref<Component> owner;
        Routine::Handle handle;
        std::shared_ptr<RoutineState> state;
    };
    struct PendingScene {
        AsyncOp op;
        int buildIndex = -1;
        bool unload = false;
        int stage = 0;
        Scene* scene = nullptr;
        std::shared_ptr<nlohmann::json> doc;
        std::vector<SceneObject*> roots;
    };

    // Walks the subsystems registered when the walk began, by index: a hook may register another
    // (the ad callbacks' pump adding a service), which joins from the next walk on, and the list
    // may reallocate under the walk without harm.
    template <class F> void EachSubsystem(F&& f) {
        for (size_t i = 0, n = subsystems_.size(); i < n; ++i) f(*subsystems_[i]);
    }
    void MergePending();
    void RunStarts();
    void StepRoutines(bool endOfFrame);
    void FlushDestroyed();
    void StepSceneOperations();
    void ActivateTree(SceneObject* obj, std::vector<Component*>& toAwake);
    void DestroyTree(SceneObject* obj, std::vector<Component*>& comps, std::vector<SceneObject*>& objs);
    bool ResumeRoutine(RoutineEntry& e);
    Scene* NewScene(int buildIndex, const std::string& path);
    void RemoveScene(Scene* s);

    template <class T> static void* CastTo(Component* c) { return dynamic_cast<T*>(c); }
    const std::vector<void*>& TypedComponents(uint32_t slot, bool includeInactive, void* (*cast)(Component*)) const;
    void NoteObjectChange(SceneObject* o);
    // What the cast of one concrete class does to its pointer: an offset, or one of these.
    static constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
    static constexpr std::ptrdiff_t kUnknownCast = PTRDIFF_MIN + 1;
    struct TypedList {
        uint64_t structure = 0;  // structure_ when last filled; 0: never filled
        uint64_t logSeen = 0;    // the change log read up to here (absolute position)
        void* (*cast)(Component*) = nullptr;
        std::vector<void*> found;
        // By class number (Component::classIndex_): what the cast does, so a refill casts each
        // class once instead of every component, and a change of a class that is not one of
        // these leaves the list as it is.
        std::vector<std::ptrdiff_t> casts;
        std::ptrdiff_t CastOf(uint32_t classIndex) const { return classIndex < casts.size() ? casts[classIndex] : kUnknownCast; }
    };
    struct ClassChanges {
        uint64_t loggedAt = UINT64_MAX;  // last log position of this class; UINT64_MAX: none
        size_t listsResolved = 0;        // typedOrder_ entries whose cast of this class is known
    };

    AppConfig config_;
    App* previous_ = nullptr;
    uint64_t structure_ = 1;
    mutable std::vector<TypedList> typed_[2];  // by lookup slot; [1] includes inactive objects
    // The typed lists in the order they were first asked for (inactive flag, slot).
    mutable std::vector<std::pair<bool, uint32_t>> typedOrder_;
    // Classes of the components changed since the lists last looked, oldest first.
    static constexpr size_t kChangeLogRoom = 4096;
    std::vector<uint32_t> changeLog_;
    uint64_t changeLogBase_ = 0;             // absolute position of changeLog_[0]
    mutable uint64_t changeLogQueried_ = 0;  // log end at the latest find
    std::vector<ClassChanges> classChanges_; // by class number
    bool quit_ = false;
    double accumulator_ = 0.0;
    uint64_t sequence_ = 0;
    uint64_t made_ = 0;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    // Per-hook lists in update order (execution order, then creation), so a frame only visits
    // components that have the hook.
    std::vector<Component*> updateList_;
    std::vector<Component*> fixedList_;
    std::vector<Component*> lateList_;
    std::vector<Component*> startQueue_;        // not started yet
    // Something may have become startable since the queue was last walked (a component queued,
    // awoken, enabled, or its object activated); otherwise the walk would start nothing. Hidden
    // panels and pooled objects wait in the queue for many frames.
    bool startsDue_ = true;
    std::vector<Component*> pendingComponents_;
    std::vector<Component*> mergeScratch_;      // MergePending's newcomers for one list
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> destroyComponentQueue_;
    struct FlushLists {
        std::vector<SceneObject*> objects;
        std::vector<Component*> components;
    };
    std::vector<std::unique_ptr<FlushLists>> flushLists_;  // one per nesting level of FlushDestroyed
    size_t flushDepth_ = 0;
    std::deque<std::vector<Component*>> activationScratch_;  // OnActiveChanged's lists, by nesting
    size_t activationDepth_ = 0;
    std::vector<RoutineEntry> routines_;
    std::vector<RoutineEntry> pendingRoutines_;

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* persistent_ = nullptr;
    Scene* activeScene_ = nullptr;
    std::vector<std::string> buildList_;
    std::vector<PendingScene> sceneOps_;

    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::deque<std::function<void(float, float)>> frameCallbacks_;
};

// Shorthands for game code.
template <class T> T* FindObjectOfType(bool includeInactive = false) { return App::Current()->FindObjectOfType<T>(includeInactive); }
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return App::Current()->FindObjectsOfType<T>(includeInactive);
}
inline void Destroy(SceneObject* o) { if (o) App::Current()->Destroy(o); }
inline void Destroy(Component* c) { if (c) App::Current()->Destroy(c); }

}  // namespace engine
