/*
 * Runs the engine's world: it owns scenes, objects and subsystems and advances them one frame at a
 * time. New objects pass through Adopt, which wakes their components and queues them; Frame merges
 * that queue into sorted lists, so Awake and OnEnable come before Start, and Start before the
 * first Update. Destroy marks and queues, and FlushDestroyed later runs the hooks and frees. Scene
 * loads and unloads advance one stage per frame, between two flushes. Lookups by type are cached
 * and refilled when a log of changed component classes shows the need. Code reaches the running
 * App through one global pointer.
 */
#include "engine/core/App.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Each constructor saves the App before it in previous_ and the destructor puts that one back, so
// Apps that overlap must be destroyed in the reverse order of their creation.
App* g_current = nullptr;
}  // namespace

// A scene holds no list of its own here: the current App is asked, so one must exist and it must
// be the App that owns the scene.
std::vector<SceneObject*> Scene::RootObjects() const { return App::Current()->RootObjects(this); }

// Scans all objects in creation order. An object already queued for destruction is left out
// although it stays in memory until the next flush.
std::vector<SceneObject*> App::RootObjects(const Scene* scene) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->scene_ == scene && !o->GetTransform().Parent() && !o->pendingDestroy_) out.push_back(o.get());
    return out;
}

// Time and Random are shared by the whole process, so a new App sets the clocks to zero and seeds
// again; otherwise it would carry on from the values of an earlier App.
App::App(AppConfig config) : config_(std::move(config)) {
    previous_ = g_current;
    g_current = this;
    Time::deltaTime_ = 0;
    Time::unscaledDeltaTime_ = 0;
    Time::time_ = 0;
    Time::unscaledTime_ = 0;
    Time::fixedTime_ = 0;
    Time::levelLoadTime_ = 0;
    Time::frameCount_ = 0;
    Time::timeScale_ = 1.0f;
    Time::fixedDeltaTime_ = config_.fixedStep;
    Random::InitState(config_.seed);
    Assets::SetContentDir(config_.contentDir);
    // The index -1 lies outside any build list. activeScene_ stays null so that the first scene
    // loaded or created takes that role; until then an object made without a parent or scene lands
    // in this persistent one.
    persistent_ = NewScene(-1, "DontDestroyOnLoad");
    persistent_->loaded_ = true;
    activeScene_ = nullptr;
    updateList_.reserve(1024);
    pendingComponents_.reserve(256);
    routines_.reserve(256);
    // NoteComponentChange empties the log once it reaches this size, so this one allocation is
    // enough for the App's life.
    changeLog_.reserve(kChangeLogRoom);
}

// The order counts: subsystems shut down while the objects still exist, then the objects' hooks
// run while the subsystems are still allocated, and scenes go last because objects hold plain
// pointers to them. g_current is set first so that hooks calling App::Current reach this App.
App::~App() {
    g_current = this;
    EachSubsystem([&](Subsystem& s) { s.OnShutdown(); });
    // Tear down every object; hooks run so components can release what they hold.
    for (auto& o : objects_)
        if (!o->GetTransform().Parent()) Destroy(o.get());
    FlushDestroyed();
    // A coroutine handle does not free its frame by itself, so routines still waiting are
    // destroyed by hand. An entry with an empty handle has already ended.
    for (auto& r : routines_) if (r.handle) r.handle.destroy();
    for (auto& r : pendingRoutines_) if (r.handle) r.handle.destroy();
    routines_.clear();
    pendingRoutines_.clear();
    objects_.clear();
    subsystems_.clear();
    scenes_.clear();
    g_current = previous_;
}

App* App::Current() { return g_current; }

// ------------------------------------------------------------------------------------ objects

SceneObject* App::CreateDetached(const std::string& name, Transform* parent, Scene* scene) {
    auto obj = std::make_unique<SceneObject>(name);
    SceneObject* raw = obj.get();
    // The parent's scene wins even when another scene is passed; after that come the scene
    // argument, the active scene and the persistent one.
    raw->scene_ = parent ? parent->GetSceneObject()->scene_ : (scene ? scene : (activeScene_ ? activeScene_ : persistent_));
    if (parent) raw->GetTransform().SetParent(parent, false);
    // The App owns the object from here on, but adopted_ is not set, so lookups by name, tag or
    // type pass over it until ActivateTree runs. A caller can thus finish building it first.
    objects_.push_back(std::move(obj));
    ++made_;
    return raw;
}

// Adopts at once, so hooks of components already on the object run before this returns.
SceneObject* App::CreateObject(const std::string& name, Transform* parent, Scene* scene) {
    SceneObject* o = CreateDetached(name, parent, scene);
    Adopt({o});
    return o;
}

// Goes from parent to child because a child's activeInHierarchy_ is worked out from its parent's.
// Components on inactive objects are registered here but not gathered for Awake; OnActiveChanged
// wakes them when the object is shown.
void App::ActivateTree(SceneObject* obj, std::vector<Component*>& toAwake) {
    obj->adopted_ = true;
    // Room for a couple of components added in play (a strip's joints on a taped body), so adding
    // one later does not grow the list mid-frame.
    obj->components_.reserve(obj->components_.size() + 2);
    Transform* p = obj->GetTransform().Parent();
    bool parentActive = !p || p->GetSceneObject()->activeInHierarchy_;
    obj->activeInHierarchy_ = obj->activeSelf_ && parentActive && !obj->pendingDestroy_;
    for (auto& c : obj->components_) {
        // Zero means not numbered yet. The number is kept if the tree is adopted again, and it
        // breaks ties between equal execution orders in MergePending.
        if (c->sequence_ == 0) c->sequence_ = ++sequence_;
        if (!c->typeInfo_) c->typeInfo_ = TypeRegistry::Get().OfObject(c.get());
        // Without this flag a second adoption would queue the component twice, and it would then
        // get two Update calls per frame.
        if (!c->registered_) {
            c->registered_ = true;
            pendingComponents_.push_back(c.get());
        }
        if (obj->activeInHierarchy_ && !c->awoken_) toAwake.push_back(c.get());
    }
    NoteObjectChange(obj);
    for (Transform* ch : obj->GetTransform().Children()) ActivateTree(ch->GetSceneObject(), toAwake);
}

// Gathers the components of all roots before the first Awake, so execution order holds across the
// whole batch. The sort is stable: orders 0, -10, 0 run as -10, then the first 0, then the second.
// Each component gets OnEnable right after its own Awake, so it may be enabled before a later one
// has woken.
void App::Adopt(const std::vector<SceneObject*>& roots) {
    std::vector<Component*> toAwake;
    for (SceneObject* r : roots) ActivateTree(r, toAwake);
    startsDue_ = true;
    std::stable_sort(toAwake.begin(), toAwake.end(),
                     [](const Component* a, const Component* b) { return a->ExecutionOrder() < b->ExecutionOrder(); });
    for (Component* c : toAwake) {
        // An earlier hook in this loop may have woken or destroyed this component, so its flags
        // are read again here and once more after its Awake.
        if (c->awoken_ || c->destroyed_) continue;
        c->awoken_ = true;
        c->Awake();
        if (c->enabled_ && !c->destroyed_ && c->owner_->activeInHierarchy_ && !c->enabledCalled_) {
            // Set before the call, and paired with the disabling code, so that each OnEnable is
            // matched by at most one OnDisable.
            c->enabledCalled_ = true;
            c->OnEnable();
        }
    }
}

// Wakes a component at once if its owner is active, without sorting it against others; on an
// inactive owner Awake waits for OnActiveChanged. Start and the update calls come later, after
// MergePending has taken it from the pending list.
void App::OnComponentAttached(Component* c) {
    NoteComponentChange(c);
    c->sequence_ = ++sequence_;
    if (!c->typeInfo_) c->typeInfo_ = TypeRegistry::Get().OfObject(c);
    c->registered_ = true;
    pendingComponents_.push_back(c);
    startsDue_ = true;
    if (c->owner_->activeInHierarchy_) {
        c->awoken_ = true;
        c->Awake();
        if (c->enabled_ && !c->destroyed_ && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
    }
}

// Expects activeInHierarchy_ to hold the new value already. Handles only this object's own
// components; it does not go down to the children.
void App::OnActiveChanged(SceneObject* obj) {
    NoteObjectChange(obj);
    if (obj->activeInHierarchy_) {
        startsDue_ = true;
        // Showing and hiding panels does this many times a frame: one reused list per nesting
        // level (a hook may activate more), sorted in place (stable, no buffer).
        if (activationDepth_ == activationScratch_.size()) activationScratch_.emplace_back();
        std::vector<Component*>& toAwake = activationScratch_[activationDepth_++];
        // Gives the nesting level back on every way out, including an exception thrown by a hook.
        struct Leave {
            size_t& depth;
            ~Leave() { --depth; }
        } leave{activationDepth_};
        toAwake.clear();
        for (auto& c : obj->components_) {
            Component* add = c.get();
            size_t j = toAwake.size();
            toAwake.push_back(add);
            // Insertion sort that stops at equal orders, which keeps the components' own order.
            // With 0 and 5 in the list and another 0 to add, the 5 moves up one place and the
            // newcomer lands behind the first 0.
            for (; j > 0 && add->ExecutionOrder() < toAwake[j - 1]->ExecutionOrder(); --j) toAwake[j] = toAwake[j - 1];
            toAwake[j] = add;
        }
        for (Component* c : toAwake) {
            if (c->destroyed_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Awake, or the hook of a component before this one, may have hidden the object again;
            // the rest must then get no OnEnable, as the nested call has already done the
            // disabling.
            if (c->enabled_ && !c->enabledCalled_ && obj->activeInHierarchy_) {
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        }
    } else {
        for (auto& c : obj->components_) {
            // Components that never had OnEnable get no OnDisable. The flag is cleared first so
            // that a hook leading back here cannot disable the same component twice.
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
    }
}

// Marks and queues, so plain pointers to the object stay valid until the next flush. Null and
// repeated calls do nothing. Children are marked when the flush walks the tree, so lookups can
// still find them until then.
void App::Destroy(SceneObject* obj) {
    if (!obj || obj->pendingDestroy_) return;
    obj->pendingDestroy_ = true;
    NoteObjectChange(obj);
    destroyQueue_.push_back(obj);
}

// Lookups by type skip the component from now on, while OnDisable, OnDestroy and the freeing wait
// for FlushDestroyed.
void App::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    c->destroyed_ = true;
    NoteComponentChange(c);
    destroyComponentQueue_.push_back(c);
}

namespace {
// The Ref is taken by value because a coroutine copies its parameters into its frame; a reference
// could dangle during the wait. It is tested after the wait since the object may have gone by
// other means.
Routine DelayedDestroy(Ref<SceneObject> obj, float delay) {
    co_await WaitSeconds(delay);
    if (obj) App::Current()->Destroy(obj.Get());
}
}  // namespace

void App::Destroy(SceneObject* obj, float delay) {
    if (!obj) return;
    if (delay <= 0) { Destroy(obj); return; }
    // Owned by the persistent scene so the timer outlives whatever scene asked for it.
    static Ref<Component> timerOwner;
    // The static Ref outlives any one App, so the owner is made again when the component it named
    // no longer exists.
    if (!timerOwner) {
        SceneObject* o = CreateObject("DelayedDestroyTimers", nullptr, persistent_);
        // Exists only to own routines, and so stays out of the three per-frame lists.
        struct Timer : Component {
            bool WantsUpdate() const override { return false; }
            bool WantsFixedUpdate() const override { return false; }
            bool WantsLateUpdate() const override { return false; }
        };
        timerOwner = o->AddComponent<Timer>();
    }
    StartRoutine(timerOwner.Get(), DelayedDestroy(Ref<SceneObject>(obj), delay));
}

// Lists components from the top down and objects from the bottom up. For a parent A with a child
// B, comps holds A's components and then B's, while objs holds B and then A.
void App::DestroyTree(SceneObject* obj, std::vector<Component*>& comps, std::vector<SceneObject*>& objs) {
    obj->pendingDestroy_ = true;
    NoteObjectChange(obj);
    for (auto& c : obj->components_) comps.push_back(c.get());
    for (Transform* ch : obj->GetTransform().Children()) DestroyTree(ch->GetSceneObject(), comps, objs);
    objs.push_back(obj);
}

// Flushes everything queued so far, not just this object, and does so even for null. The caller's
// pointer to the object is dead afterwards.
void App::DestroyImmediate(SceneObject* obj) {
    if (obj) Destroy(obj);
    FlushDestroyed();
}

// Each round gathers the doomed, runs OnDisable on all, then OnDestroy on all, takes them out of
// the lists and frees them last. What the hooks queue is handled by a further round.
void App::FlushDestroyed() {
    // Hooks may destroy more; keep going until nothing is queued.
    // The lists keep their room between frames; a hook that destroys at once nests a level deeper.
    if (flushLists_.size() <= flushDepth_) flushLists_.push_back(std::make_unique<FlushLists>());
    // The lists sit behind unique_ptr, so this reference stays valid when a nested flush makes
    // flushLists_ grow.
    FlushLists& lists = *flushLists_[flushDepth_];
    ++flushDepth_;
    struct Leave {
        size_t& depth;
        ~Leave() { --depth; }
    } leave{flushDepth_};
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        std::vector<SceneObject*>& objs = lists.objects;
        std::vector<Component*>& comps = lists.components;
        objs.clear();
        comps.clear();
        // An object with a queued ancestor is skipped, as the ancestor's walk reaches it. With a
        // parent and its child both queued, only the parent is walked; walking both would list the
        // child's components twice.
        for (SceneObject* o : destroyQueue_) {
            Transform* p = o->GetTransform().Parent();
            bool ancestorQueued = false;
            for (; p; p = p->Parent())
                if (std::find(destroyQueue_.begin(), destroyQueue_.end(), p->GetSceneObject()) != destroyQueue_.end()) ancestorQueued = true;
            if (!ancestorQueued) DestroyTree(o, comps, objs);
        }
        destroyQueue_.clear();
        // A component destroyed by itself and also through its owner must appear once, hence the
        // search. Both queues are empty before any hook runs, so new requests collect there for
        // the next round.
        for (Component* c : destroyComponentQueue_)
            if (std::find(comps.begin(), comps.end(), c) == comps.end()) comps.push_back(c);
        destroyComponentQueue_.clear();

        // A pass of its own, so that in this batch each OnDisable runs before the first OnDestroy.
        for (Component* c : comps) {
            c->destroyed_ = true;
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
        for (Component* c : comps) {
            // A component that never woke gets no OnDestroy. finalized_ guards against a second
            // call and is the mark by which the lists below drop it.
            if (c->awoken_ && !c->finalized_) c->OnDestroy();
            c->finalized_ = true;
            c->owner_->ForgetLookups();
        }
        for (SceneObject* o : objs) o->activeInHierarchy_ = false;
        // Must come before the freeing, since logging asks the component for its class number and
        // may cast it. It is logged again because a lookup made by a hook may already have read
        // the entry from Destroy.
        for (Component* c : comps) NoteComponentChange(c);
        // Out of the update lists first, then free.
        auto dead = [](Component* c) { return c->finalized_; };
        for (auto* list : {&updateList_, &fixedList_, &lateList_, &startQueue_})
            list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
        pendingComponents_.erase(std::remove_if(pendingComponents_.begin(), pendingComponents_.end(), dead), pendingComponents_.end());
        for (Component* c : comps) {
            c->InvalidateHandles();
            SceneObject* owner = c->owner_;  // the erase below frees c
            auto& list = owner->components_;
            // Components of a dying object are freed along with it below; only those taken from a
            // surviving owner are erased here. The owner forgets its lookups again, as a hook may
            // have made new ones since the first time.
            if (!owner->pendingDestroy_) {
                list.erase(std::remove_if(list.begin(), list.end(), [c](auto& u) { return u.get() == c; }), list.end());
                owner->ForgetLookups();
            }
        }
        // Detaching before the erase keeps a transform from pointing at a parent or child that has
        // been freed.
        for (SceneObject* o : objs) {
            o->InvalidateHandles();
            o->GetTransform().SetParent(nullptr, false);
        }
        if (!objs.empty()) {
            // A missing id marks the objects this round has finished with. One that a hook has
            // just queued is pending too but still has its id, so it stays for the next round and
            // gets its own hooks.
            objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& u) { return u->pendingDestroy_ && !u->Id(); }),
                           objects_.end());
        }
    }
}

void App::DontDestroyOnLoad(SceneObject* obj) {
    if (!obj) return;
    Transform& t = obj->GetTransform();
    // The object must become a root: unloading a scene destroys the scene's roots with their whole
    // trees, whatever scene the children belong to.
    if (t.Parent()) t.SetParent(nullptr, true);
    std::vector<SceneObject*> stack{obj};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Descendants move as well, so one that is detached later does not become a root of the
        // old scene and go away with it.
        o->scene_ = persistent_;
        for (Transform* c : o->GetTransform().Children()) stack.push_back(c->GetSceneObject());
    }
}

// Logs the object's components only, since typed lists hold nothing else; an object without
// components changes no list.
void App::NoteObjectChange(SceneObject* o) {
    for (auto& c : o->components_) NoteComponentChange(c.get());
}

// Records that something of this class was added, removed, shown or hidden. The log holds class
// numbers rather than pointers, so it stays readable after the component is freed.
void App::NoteComponentChange(Component* c) {
    const uint32_t ix = c->ClassNumber();
    if (ix >= classChanges_.size()) {
        classChanges_.reserve(std::max<size_t>(ix + 1, TypeRegistry::Get().Count() + 16));
        classChanges_.resize(ix + 1);
    }
    ClassChanges& cc = classChanges_[ix];
    // Lists made since this class last changed learn what their cast does to it while a live one
    // is at hand, so reading the log never needs a component.
    for (; cc.listsResolved < typedOrder_.size(); ++cc.listsResolved) {
        // typedOrder_ names the typed lists in the order they were first asked for, and
        // listsResolved counts how many of them this class has dealt with, so each pair of class
        // and list is worked out once.
        auto [inactive, slot] = typedOrder_[cc.listsResolved];
        TypedList& list = typed_[inactive ? 1 : 0][slot];
        if (list.casts.size() <= ix) {
            list.casts.reserve(std::max<size_t>(ix + 1, TypeRegistry::Get().Count() + 16));
            list.casts.resize(ix + 1, kUnknownCast);
        }
        if (list.casts[ix] != kUnknownCast) continue;
        void* t = list.cast(c);
        // Stores the distance in bytes from the Component to the wanted type, or kNoCast if the
        // class is not of that type.
        list.casts[ix] = t ? static_cast<char*>(t) - reinterpret_cast<char*>(c) : kNoCast;
    }
    // Already logged where no list has read yet: every list will see it.
    if (cc.loggedAt != UINT64_MAX && cc.loggedAt >= changeLogBase_ && cc.loggedAt >= changeLogQueried_) return;
    if (changeLog_.size() >= kChangeLogRoom) {  // lists that fell this far behind fill again
        // Positions count from the first entry ever made, so the base moves on by what is dropped.
        // If 100 entries go from base 0, the base becomes 100, and a list that had read up to 40
        // sees that it missed some and refills.
        changeLogBase_ += changeLog_.size();
        changeLog_.clear();
    }
    // With five entries, all read by a lookup, changeLogQueried_ is 5. A class last logged at 3 is
    // then logged again, at 5; a further change before the next lookup finds 5 >= 5 above and adds
    // nothing.
    cc.loggedAt = changeLogBase_ + changeLog_.size();
    changeLog_.push_back(ix);
}

// Returns a cached list whose pointers are already cast to the wanted type. A slot must be used
// with the same cast each time, because the results are remembered. The reference points into the
// cache, and a later call may refill or move it, so copy whatever must outlast the next lookup.
const std::vector<void*>& App::TypedComponents(uint32_t slot, bool includeInactive, void* (*cast)(Component*)) const {
    std::vector<TypedList>& lists = typed_[includeInactive ? 1 : 0];
    if (slot >= lists.size()) lists.resize(slot + 1);
    TypedList& list = lists[slot];
    const uint64_t logEnd = changeLogBase_ + changeLog_.size();
    changeLogQueried_ = logEnd;
    // A structure of 0 means the list has not been filled yet. Entering it in typedOrder_ lets
    // NoteComponentChange work out its casts from then on.
    if (list.structure == 0) {
        list.cast = cast;
        typedOrder_.emplace_back(includeInactive, slot);
    }
    // Refills if the structure number moved on, if unread log entries were dropped, or if an
    // unread entry names a class that may belong in the list. With logSeen at 7 and logEnd at 10,
    // entries 7, 8 and 9 are checked; if none of them concerns this type, the old list is
    // returned.
    bool refill = list.structure != structure_ || list.logSeen < changeLogBase_;
    for (uint64_t p = list.logSeen; !refill && p < logEnd; ++p)
        refill = list.CastOf(changeLog_[p - changeLogBase_]) != kNoCast;
    list.logSeen = logEnd;
    if (!refill) return list.found;
    list.found.clear();
    for (auto& o : objects_) {
        if (o->pendingDestroy_ || !o->adopted_) continue;
        if (!includeInactive && !o->activeInHierarchy_) continue;
        for (auto& owned : o->components_) {
            Component* c = owned.get();
            if (c->destroyed_ || c->finalized_) continue;
            const uint32_t ix = c->ClassNumber();
            if (list.casts.size() <= ix) {
                // Room for every registered class at once, so a class first met in play adds none.
                list.casts.reserve(std::max<size_t>(ix + 1, TypeRegistry::Get().Count() + 16));
                list.casts.resize(ix + 1, kUnknownCast);
            }
            // The cast of one concrete class always moves the pointer by the same amount.
            std::ptrdiff_t& offset = list.casts[ix];
            // The real cast runs once per class and list. If the wanted part lies 16 bytes after
            // the Component part, 16 is stored and added for later instances of that class.
            if (offset == kUnknownCast) {
                void* t = cast(c);
                offset = t ? static_cast<char*>(t) - reinterpret_cast<char*>(c) : kNoCast;
            }
            if (offset != kNoCast) list.found.push_back(reinterpret_cast<char*>(c) + offset);
        }
    }
    list.structure = structure_;
    return list.found;
}

// Builds a fresh vector on each call, so objects may be added or destroyed while a caller walks
// it; entries stay valid until the next flush.
std::vector<Component*> App::AllComponents(bool includeInactive) const {
    std::vector<Component*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_) {
        if (o->pendingDestroy_ || !o->adopted_) continue;
        if (!includeInactive && !o->activeInHierarchy_) continue;
        for (auto& c : o->components_)
            if (!c->destroyed_ && !c->finalized_) out.push_back(c.get());
    }
    return out;
}

// Linear scan that returns the first match in creation order among active, adopted objects, or
// null.
SceneObject* App::FindObjectByName(const std::string& name) const {
    for (auto& o : objects_)
        if (o->adopted_ && !o->pendingDestroy_ && o->activeInHierarchy_ && o->GetName() == name) return o.get();
    return nullptr;
}

std::vector<SceneObject*> App::FindObjectsWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->adopted_ && !o->pendingDestroy_ && o->activeInHierarchy_ && o->Tag() == tag) out.push_back(o.get());
    return out;
}

// ------------------------------------------------------------------------------------- scenes

Scene* App::NewScene(int buildIndex, const std::string& path) {
    // The name is the file name without folder and extension: "scenes/level_02.json" gives
    // "level_02". The scene does not count as loaded until the caller sets loaded_.
    std::string name = std::filesystem::path(path).stem().string();
    scenes_.push_back(std::make_unique<Scene>(buildIndex, path, name));
    return scenes_.back().get();
}

// Makes an empty scene that counts as loaded at once. Subsystems get no OnSceneLoaded for it.
Scene* App::CreateScene(const std::string& name, int buildIndex) {
    Scene* s = NewScene(buildIndex, name);
    s->loaded_ = true;
    if (!activeScene_) activeScene_ = s;
    return s;
}

void App::SetBuildList(std::vector<std::string> paths) { buildList_ = std::move(paths); }

bool App::LoadBuildList(const std::string& file) {
    nlohmann::json doc;
    std::string error;
    if (!SceneLoader::ReadFile(Assets::FullPath(file), doc, error)) {
        Log::Error("{0}", error);
        return false;
    }
    return LoadBuildList(doc, file);
}

bool App::LoadBuildList(const nlohmann::json& doc, const std::string& file) {
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        Log::Error("{0}: scenes: expected an array of scene paths", file);
        return false;
    }
    // Filled aside and moved in at the end, so a bad entry halfway leaves the previous build list
    // whole.
    std::vector<std::string> list;
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        if (!doc["scenes"][i].is_string()) {
            Log::Error("{0}: scenes[{1}]: expected a scene path", file, i);
            return false;
        }
        list.push_back(doc["scenes"][i].get<std::string>());
    }
    buildList_ = std::move(list);
    return true;
}

// Scenes still being built are left out, while one on its way out is listed until its unload
// finishes.
std::vector<Scene*> App::Scenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s.get() != persistent_ && s->loaded_) out.push_back(s.get());
    return out;
}

// Skips scenes being unloaded, so a caller is not handed one about to go. If the same index is
// loaded twice, the earlier scene is returned.
Scene* App::GetSceneByBuildIndex(int ix) const {
    for (auto& s : scenes_)
        if (s->buildIndex_ == ix && s->loaded_ && !s->unloading_) return s.get();
    return nullptr;
}

void App::SetActiveScene(Scene* s) {
    if (s && s->loaded_) activeScene_ = s;
}

Scene* App::LoadSceneImmediate(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        Log::Error("scene build index {0} is outside the build list of {1} scenes", buildIndex, SceneCountInBuildSettings());
        return nullptr;
    }
    return LoadSceneFileImmediate(buildList_[buildIndex], buildIndex);
}

// Reads, builds and wakes a scene within one call, and returns null after logging if reading or
// building fails.
Scene* App::LoadSceneFileImmediate(const std::string& path, int buildIndex) {
    nlohmann::json doc;
    std::string error;
    if (!SceneLoader::ReadFile(Assets::FullPath(path), doc, error)) {
        Log::Error("{0}", error);
        return nullptr;
    }
    Scene* s = NewScene(buildIndex, path);
    std::vector<SceneObject*> roots;
    std::vector<std::string> errors;
    if (!SceneLoader::Build(doc, path, s, nullptr, roots, errors)) {
        for (auto& e : errors) Log::Error("{0}", e);
        RemoveScene(s);
        return nullptr;
    }
    // Set before Adopt so that Awake hooks find the scene loaded and, if no other scene was
    // active, the objects they create land in it. Subsystems hear of the scene once its objects
    // are awake.
    s->loaded_ = true;
    if (!activeScene_) activeScene_ = s;
    Adopt(roots);
    EachSubsystem([&](Subsystem& sub) { sub.OnSceneLoaded(*s); });
    if (!s->IsBoot()) Time::levelLoadTime_ = Time::time_;
    return s;
}

// Frees the Scene, so pointers to it are dead afterwards. If it was the active one, the first
// other loaded scene takes over; with none left activeScene_ is null and new objects fall back to
// the persistent scene.
void App::RemoveScene(Scene* s) {
    if (activeScene_ == s) activeScene_ = nullptr;
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [s](auto& u) { return u.get() == s; }), scenes_.end());
    if (!activeScene_) {
        for (auto& o : scenes_)
            if (o.get() != persistent_ && o->loaded_) { activeScene_ = o.get(); break; }
    }
}

// Only queues the request. A bad index or an unreadable file shows up later, in
// StepSceneOperations, as a failed operation.
AsyncOp App::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    PendingScene p;
    p.op = op;
    p.buildIndex = buildIndex;
    sceneOps_.push_back(std::move(p));
    return op;
}

AsyncOp App::UnloadSceneAsync(Scene* scene) {
    auto op = std::make_shared<AsyncOperation>();
    PendingScene p;
    p.op = op;
    p.unload = true;
    p.scene = scene;
    op->scene = scene;
    // A second unload of a scene already on its way out would remove it twice.
    if (!scene || scene == persistent_ || !scene->loaded_ || scene->unloading_) {
        // A refused operation comes back already done and is not queued, so callers must look at
        // isDone and failed on return.
        op->failed = true;
        op->isDone = true;
        return op;
    }
    // Set right away, before the first stage, so that GetSceneByBuildIndex stops returning the
    // scene and a repeated request is refused.
    scene->unloading_ = true;
    sceneOps_.push_back(std::move(p));
    return op;
}

// Loads take three frames (read, build, wake) and unloads two (destroy, finish), so callers see
// real asynchronous behaviour in tests and headless runs alike.
void App::StepSceneOperations() {
    if (sceneOps_.empty()) return;
    // Completed is raised after the walk and the clean-up, so a handler that queues another load
    // or unload does not change sceneOps_ under the loop.
    std::vector<std::pair<AsyncOp, bool>> finished;
    for (auto& p : sceneOps_) {
        if (p.unload) {
            // Subsystems are told first, while the objects are still whole. Destroy queues the
            // roots, and Frame's flush right after this call frees them, so by the next frame the
            // scene can be removed.
            if (p.stage == 0) {
                EachSubsystem([&](Subsystem& sub) { sub.OnSceneUnloading(*p.scene); });
                for (auto& o : objects_)
                    if (o->scene_ == p.scene && !o->GetTransform().Parent()) Destroy(o.get());
                p.op->progress = 0.5f;
                p.stage = 1;
            } else {
                p.scene->loaded_ = false;
                RemoveScene(p.scene);
                // RemoveScene has just freed the scene, so the operation must not keep pointing at
                // it.
                p.op->scene = nullptr;
                p.op->progress = 1.0f;
                p.op->isDone = true;
                finished.push_back({p.op, true});
            }
            continue;
        }
        if (p.stage == 0) {
            if (p.buildIndex < 0 || p.buildIndex >= SceneCountInBuildSettings()) {
                Log::Error("scene build index {0} is outside the build list of {1} scenes", p.buildIndex, SceneCountInBuildSettings());
                p.op->failed = true;
                p.op->isDone = true;
                finished.push_back({p.op, false});
                continue;
            }
            // The parsed document is kept in the operation for the build stage in the next frame.
            p.doc = std::make_shared<nlohmann::json>();
            std::string error;
            if (!SceneLoader::ReadFile(Assets::FullPath(buildList_[p.buildIndex]), *p.doc, error)) {
                Log::Error("{0}", error);
                p.op->failed = true;
                p.op->isDone = true;
                finished.push_back({p.op, false});
                continue;
            }
            p.op->progress = 0.3f;
            p.stage = 1;
        } else if (p.stage == 1) {
            // The objects exist after this stage but are not adopted, so until the next frame they
            // get no hooks and lookups do not find them.
            p.scene = NewScene(p.buildIndex, buildList_[p.buildIndex]);
            std::vector<std::string> errors;
            if (!SceneLoader::Build(*p.doc, buildList_[p.buildIndex], p.scene, nullptr, p.roots, errors)) {
                for (auto& e : errors) Log::Error("{0}", e);
                RemoveScene(p.scene);
                p.scene = nullptr;
                p.op->failed = true;
                p.op->isDone = true;
                finished.push_back({p.op, false});
                continue;
            }
            p.op->progress = 0.6f;
            p.stage = 2;
        } else {
            p.scene->loaded_ = true;
            p.op->scene = p.scene;
            if (!activeScene_) activeScene_ = p.scene;
            Adopt(p.roots);
            EachSubsystem([&](Subsystem& sub) { sub.OnSceneLoaded(*p.scene); });
            if (!p.scene->IsBoot()) Time::levelLoadTime_ = Time::time_;
            p.op->progress = 1.0f;
            p.op->isDone = true;
            finished.push_back({p.op, true});
        }
    }
    sceneOps_.erase(std::remove_if(sceneOps_.begin(), sceneOps_.end(), [](const PendingScene& p) { return p.op->isDone; }),
                    sceneOps_.end());
    for (auto& [op, ok] : finished) op->Completed.Raise();
}

// -------------------------------------------------------------------------------------- frame

void App::SetFixedStep(float s) {
    // Both copies must agree: Frame steps by the config value, while Time holds the one that other
    // code reads. Frame takes its step before the loop, so a change made during a fixed step
    // counts from the next frame.
    config_.fixedStep = s;
    Time::fixedDeltaTime_ = s;
}

// Moves newly registered components into the sorted lists. Frame calls it between its walks, never
// within one, so a list does not grow while it is being walked.
void App::MergePending() {
    if (pendingComponents_.empty()) return;
    // Sequence numbers are unique, so this order has no ties and a plain sort gives the same
    // result each time.
    auto less = [](const Component* a, const Component* b) {
        int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
        return oa != ob ? oa < ob : a->sequence_ < b->sequence_;
    };
    std::sort(pendingComponents_.begin(), pendingComponents_.end(), less);
    // Merged from the back with the newcomers in a kept list: std::inplace_merge takes a heap
    // buffer every time, and components join in play (a strip's joints).
    auto merge = [&](std::vector<Component*>& list, bool (Component::*wants)() const) {
        std::vector<Component*>& added = mergeScratch_;
        added.clear();
        // The wish for a call is asked once, when the component joins; a different answer later
        // does not move it between lists. A null test takes everyone, as for the start queue.
        for (Component* c : pendingComponents_)
            if (!wants || (c->*wants)()) added.push_back(c);
        if (added.empty()) return;
        size_t i = list.size(), j = added.size();
        list.resize(i + j);
        // Filling from the end never overwrites an entry not yet moved. With 1, 4 in the list and
        // 2, 3 added, it places 4, 3 and 2 from the back and stops, since 1 is already in its
        // place.
        for (size_t k = list.size(); j > 0;) {
            if (i > 0 && less(added[j - 1], list[i - 1])) list[--k] = list[--i];
            else list[--k] = added[--j];
        }
    };
    merge(updateList_, &Component::WantsUpdate);
    merge(fixedList_, &Component::WantsFixedUpdate);
    merge(lateList_, &Component::WantsLateUpdate);
    merge(startQueue_, nullptr);
    startsDue_ = true;
    pendingComponents_.clear();
}

void App::RunStarts() {
    if (startQueue_.empty() || !startsDue_) return;
    // Cleared before the loop, so that a Start which adds or shows something raises it again for
    // the next pass. While it is down, components waiting on hidden objects cost no scan.
    startsDue_ = false;
    // Index loop: Start may add components (they join at the next merge). Components whose object
    // is still inactive wait in the queue.
    size_t keep = 0;
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (c->IsActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        } else if (!c->destroyed_) {
            // Closes the gaps in place: with A and C active and B hidden, A and C start, B moves
            // to the front and the queue shrinks to one.
            startQueue_[keep++] = c;
        }
    }
    startQueue_.resize(keep);
}

void App::Frame() { Frame(config_.fixedFrameTime); }

void App::Frame(float dt) {
    g_current = this;
    if (dt < 0) dt = 0;
    if (dt > 0.25f) dt = 0.25f;  // a stall (debugger, window drag) must not explode the simulation
    ++Time::frameCount_;
    Time::unscaledDeltaTime_ = dt;
    // Scaled after the limit: a dt of 0.4 at a time scale of 0.5 gives 0.25 unscaled and 0.125
    // scaled.
    Time::deltaTime_ = dt * Time::timeScale_;
    Time::unscaledTime_ += dt;
    Time::time_ += Time::deltaTime_;

    EachSubsystem([&](Subsystem& s) { s.BeginFrame(); });

    MergePending();
    RunStarts();
    // Takes in components that Start has just added. They are not started yet, so the started_
    // test keeps them from updating until the next frame.
    MergePending();
    // Walks by index and reads the size each time, because a hook that calls DestroyImmediate
    // removes entries from this list.
    for (size_t i = 0; i < updateList_.size(); ++i) {
        Component* c = updateList_[i];
        if (c->started_ && c->IsActiveAndEnabled()) c->Update();
    }
    StepRoutines(false);
    // Index walk over the count at its start: a callback may register another (it runs from the next
    // frame on; the deque keeps the running one in place).
    for (size_t i = 0, n = frameCallbacks_.size(); i < n; ++i) {
        frameCallbacks_[i](Time::deltaTime_, Time::unscaledDeltaTime_);
    }
    EachSubsystem([&](Subsystem& s) { s.Update(); });

    accumulator_ += Time::deltaTime_;
    int steps = 0;
    float step = config_.fixedStep;
    // With a step of 0.02 and a frame of 0.05, two steps run and 0.01 carries over to the next
    // frame. The small tolerance keeps a rounding error from putting off a step that is due.
    while (accumulator_ >= step - 1e-7 && steps < config_.maxFixedStepsPerFrame) {
        accumulator_ -= step;
        ++steps;
        Time::inFixedStep_ = true;
        float savedDt = Time::deltaTime_;
        // Code that reads deltaTime during a fixed step must get the step's length; the frame's
        // value is put back afterwards.
        Time::deltaTime_ = step;
        MergePending();
        for (size_t i = 0; i < fixedList_.size(); ++i) {
            Component* c = fixedList_[i];
            if (c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
        }
        EachSubsystem([&](Subsystem& s) { s.FixedStep(step); });
        EachSubsystem([&](Subsystem& s) { s.AfterFixedStep(); });
        Time::fixedTime_ += step;
        Time::deltaTime_ = savedDt;
        Time::inFixedStep_ = false;
    }
    if (steps == config_.maxFixedStepsPerFrame && accumulator_ > step) accumulator_ = 0;  // drop the backlog

    MergePending();
    for (size_t i = 0; i < lateList_.size(); ++i) {
        Component* c = lateList_[i];
        if (c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
    }
    EachSubsystem([&](Subsystem& s) { s.LateUpdate(); });

    StepRoutines(true);
    // Frees what the frame destroyed before anything is rendered. The flush after the scene
    // operations does the same for objects of a scene that has just begun to unload.
    FlushDestroyed();
    StepSceneOperations();
    FlushDestroyed();
    EachSubsystem([&](Subsystem& s) { s.Render(); });
    EachSubsystem([&](Subsystem& s) { s.EndFrame(); });
}

// ----------------------------------------------------------------------------------- routines

RoutineHandle App::StartRoutine(Component* owner, Routine r) {
    // Shared by the entry and the caller's handle, so the caller can still ask whether the routine
    // is done after its coroutine frame has been freed.
    auto state = std::allocate_shared<RoutineState>(BlockPool::Allocator<RoutineState>{});
    RoutineHandle handle(state);
    // From here on this function owns the frame and must either destroy it or hand it to an entry.
    Routine::Handle h = r.Release();
    if (!h || !owner || owner->destroyed_ || !owner->owner_->ActiveInHierarchy()) {
        if (h) h.destroy();
        state->done = true;
        return handle;
    }
    RoutineEntry e{Ref<Component>(owner), h, state};
    // Run to the first wait now, as the runtime does.
    if (ResumeRoutine(e)) pendingRoutines_.push_back(std::move(e));
    return handle;
}

// Only raises a flag on the owner's routines; StepRoutines frees their frames on its next pass.
void App::StopRoutines(Component* owner) {
    ObjectId id = owner->Id();
    for (auto& e : routines_)
        if (e.owner.Id() == id) e.state->stopRequested = true;
    for (auto& e : pendingRoutines_)
        if (e.owner.Id() == id) e.state->stopRequested = true;
}

// Resumes once; false when the routine has ended (and its frame was freed).
bool App::ResumeRoutine(RoutineEntry& e) {
    e.handle.resume();
    if (e.handle.done()) {
        e.handle.destroy();
        e.handle = {};
        e.state->done = true;
        return false;
    }
    return true;
}

// Runs twice per frame: after the updates for most kinds of wait, and after the late updates for
// EndOfFrame alone. Pending routines join in the first pass, so one started later in the frame is
// first looked at in the next frame.
void App::StepRoutines(bool endOfFrame) {
    if (!endOfFrame) {
        routines_.insert(routines_.end(), std::make_move_iterator(pendingRoutines_.begin()), std::make_move_iterator(pendingRoutines_.end()));
        pendingRoutines_.clear();
    }
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = routines_[i];
        if (!e.handle) continue;
        Component* owner = e.owner.Get();
        // Hiding the owner ends its routines for good; they do not resume when it is shown again.
        if (e.state->stopRequested || !owner || owner->destroyed_ || !owner->owner_->ActiveInHierarchy()) {
            e.handle.destroy();
            e.handle = {};
            e.state->done = true;
            continue;
        }
        RoutineWait& w = e.handle.promise().wait;
        bool ready = false;
        if (endOfFrame) {
            ready = w.kind == RoutineWait::Kind::EndOfFrame;
        } else {
            switch (w.kind) {
                case RoutineWait::Kind::Frame: ready = true; break;
                // The tolerance lets a wait end on the frame it was meant for even if the summed
                // clock falls short by a rounding error.
                case RoutineWait::Kind::Seconds: ready = Time::time_ >= w.until - 1e-9; break;
                case RoutineWait::Kind::RealSeconds: ready = Time::unscaledTime_ >= w.until - 1e-9; break;
                case RoutineWait::Kind::Frames: ready = Time::frameCount_ >= w.frame; break;
                // Without a condition, Until stays waiting until it is stopped or its owner goes,
                // whereas While ends its wait at once.
                case RoutineWait::Kind::Until: ready = w.condition && w.condition(); break;
                case RoutineWait::Kind::While: ready = !w.condition || !w.condition(); break;
                case RoutineWait::Kind::EndOfFrame: ready = false; break;
                case RoutineWait::Kind::Other: ready = !w.other || w.other->done; break;
            }
        }
        if (!ready) continue;
        // Resuming may start routines (they go to the pending list) but never reallocates routines_.
        RoutineEntry local = std::move(routines_[i]);
        routines_[i].handle = {};
        // A routine that has ended leaves an empty handle in its slot. Such slots are removed
        // together after the walk, so the indexes stay right during it.
        if (ResumeRoutine(local)) routines_[i] = std::move(local);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.handle; }), routines_.end());
}

}  // namespace engine
