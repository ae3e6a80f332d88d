/*
 * Switches components on and off, numbers their concrete classes and passes their routines to the
 * current App, which must exist before StartRoutine, Invoke or StopAllRoutines is called.
 */
#include "engine/core/Component.h"

#include <typeinfo>
#include <unordered_map>

#include "engine/core/App.h"
#include "engine/core/Reflection.h"

namespace engine {

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (e && App::Current()) App::Current()->OnComponentEnabled();
    // Before Awake, or under an inactive object, the flag changes but no hook runs here.
    if (!awoken_ || destroyed_ || !owner_->ActiveInHierarchy()) return;
    if (e && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
    } else if (!e && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

uint32_t Component::AssignClassNumber() const {
    // One table for the whole process; each component asks it once.
    static auto* numbers = new std::unordered_map<const std::type_info*, uint32_t>();
    // The size is taken before the insertion: the first class gets 1, the next 2, and 0 keeps
    // meaning none yet.
    auto [it, fresh] = numbers->try_emplace(&typeid(*this), static_cast<uint32_t>(numbers->size() + 1));
    classIndex_ = it->second;
    return classIndex_;
}

int Component::ExecutionOrder() const { return typeInfo_ ? typeInfo_->executionOrder : 0; }

RoutineHandle Component::StartRoutine(Routine r) { return App::Current()->StartRoutine(this, std::move(r)); }

void Component::StopRoutine(const RoutineHandle& h) { h.Stop(); }

void Component::StopAllRoutines() { App::Current()->StopRoutines(this); }

namespace {
// Parameters are taken by value because the coroutine outlives the Invoke call that made it.
Routine InvokeRoutine(std::function<void()> fn, float seconds, bool unscaled) {
    if (unscaled) co_await WaitSecondsRealtime(seconds);
    else co_await WaitSeconds(seconds);
    fn();
}
}  // namespace

RoutineHandle Component::Invoke(std::function<void()> fn, float seconds, bool unscaled) {
    return StartRoutine(InvokeRoutine(std::move(fn), seconds, unscaled));
}

}  // namespace engine
