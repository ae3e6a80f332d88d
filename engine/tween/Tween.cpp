/*
 * Turns calls on tween handles into changes on the slot that the id resolves to in its manager.
 * Settings are written straight into the slot, while jumps, kills, completion and the adding of
 * children are passed on to the manager by slot index. Position is counted in seconds from the
 * start of the delay, so the time queries subtract the delay and Goto adds it. Sequence edits are
 * accepted until the sequence starts, and share two marks: duration, where the next Append goes,
 * and lastStart, where the next Join goes.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSlot.h"

namespace engine::detail {

TweenSlot* TweenOps::Get(const TweenId& id) { return id.manager ? id.manager->Resolve(id) : nullptr; }

// Top-level only: a tween inside a sequence is played, paused and killed by its sequence.
TweenSlot* TweenOps::GetRoot(const TweenId& id) {
    TweenSlot* s = Get(id);
    return (s && !s->nested) ? s : nullptr;
}

namespace {
// Loop count for time sums: 0 counts as one pass, and a negative count is -1 at top level but 1
// inside a sequence, which keeps the parent's length finite. Test for a negative result before
// multiplying by it.
int64_t EffLoops(const TweenSlot& s) {
    if (s.loops == 0) return 1;
    if (s.loops < 0) return s.nested ? 1 : -1;
    return s.loops;
}
}  // namespace

void TweenOps::SetEase(const TweenId& id, EaseType type, float param, float period) {
    if (TweenSlot* s = Get(id)) {
        s->ease.type = type;
        s->ease.param = param;
        s->ease.period = period;
        // EaseSpec::Eval looks at custom first, so a curve set earlier would keep overriding the
        // named ease if it stayed here.
        s->ease.custom = nullptr;
    }
}

void TweenOps::SetEaseFunction(const TweenId& id, TweenFn<float(float)> fn) {
    if (TweenSlot* s = Get(id)) s->ease.custom = std::move(fn);
}

void TweenOps::SetDelay(const TweenId& id, float seconds) {
    if (TweenSlot* s = Get(id)) {
        // Elapsed and Goto measure from the end of the delay, so changing it after the start would
        // shift the tween's local time. Negative and NaN values become 0.
        if (!s->started) s->delay = seconds > 0.0f ? seconds : 0.0;
    }
}

void TweenOps::SetLoops(const TweenId& id, int loops, LoopType type) {
    if (TweenSlot* s = Get(id)) {
        // Anything below -1 is stored as -1; 0 is kept as given and read as one pass by EffLoops.
        s->loops = loops < -1 ? -1 : loops;
        s->loopType = type;
    }
}

void TweenOps::SetUpdate(const TweenId& id, bool unscaled) {
    if (TweenSlot* s = Get(id)) s->unscaled = unscaled;
}

void TweenOps::SetTimeScale(const TweenId& id, float scale) {
    if (TweenSlot* s = Get(id)) s->timeScale = scale;
}

void TweenOps::SetTarget(const TweenId& id, const void* target) {
    if (TweenSlot* s = Get(id)) s->target = target;
}

void TweenOps::SetLink(const TweenId& id, TweenFn<bool()> alive) {
    if (TweenSlot* s = Get(id)) s->link = std::move(alive);
}

void TweenOps::SetAutoKill(const TweenId& id, bool autoKill) {
    if (TweenSlot* s = Get(id)) s->autoKill = autoKill;
}

void TweenOps::SetRelative(const TweenId& id, bool relative) {
    if (TweenSlot* s = Get(id)) {
        // ValueDriver works the flag into its end value in Start, so a change after that would
        // come too late.
        if (s->driver && !s->started) s->driver->SetRelative(relative);
    }
}

void TweenOps::From(const TweenId& id, bool relative) {
    if (TweenSlot* s = Get(id)) {
        // For a ValueDriver the flag passed here decides: after MakeFrom its Start returns early
        // and no longer looks at what SetRelative stored.
        if (s->driver && !s->started) s->driver->MakeFrom(relative);
    }
}

void TweenOps::SetCallback(const TweenId& id, Callback which, TweenFn<void()> fn) {
    TweenSlot* s = Get(id);
    if (!s) return;
    switch (which) {
        case Callback::Start: s->onStart = std::move(fn); break;
        case Callback::Update: s->onUpdate = std::move(fn); break;
        case Callback::StepComplete: s->onStepComplete = std::move(fn); break;
        case Callback::Complete: s->onComplete = std::move(fn); break;
        case Callback::Kill: s->onKill = std::move(fn); break;
        case Callback::Rewind: s->onRewind = std::move(fn); break;
    }
}

void TweenOps::Play(const TweenId& id) {
    if (TweenSlot* s = GetRoot(id)) s->playing = true;
}

void TweenOps::Pause(const TweenId& id) {
    if (TweenSlot* s = GetRoot(id)) s->playing = false;
}

void TweenOps::PlayForward(const TweenId& id) {
    if (TweenSlot* s = GetRoot(id)) {
        s->backwards = false;
        s->playing = true;
    }
}

void TweenOps::PlayBackwards(const TweenId& id) {
    if (TweenSlot* s = GetRoot(id)) {
        s->backwards = true;
        s->playing = true;
    }
}

void TweenOps::Kill(const TweenId& id, bool complete) {
    // The manager is given a bare index, which says nothing about the generation, so the id has to
    // be resolved first. That also proves id.manager is not null.
    if (GetRoot(id)) id.manager->KillTween(id.index, complete);
}

void TweenOps::Complete(const TweenId& id) {
    if (GetRoot(id)) id.manager->CompleteTween(id.index);
}

void TweenOps::Rewind(const TweenId& id) {
    TweenSlot* s = GetRoot(id);
    if (!s) return;
    TweenManager& m = *id.manager;
    TweenManager::DispatchGuard guard(m);
    if (s->started) {
        if (!m.GotoPosition(id.index, 0.0)) return;
    } else {
        // Before the start the driver has not read a start value, so there is nothing to write
        // back to the target.
        s->position = 0.0;
    }
    s->playing = false;
    s->backwards = false;
    s->complete = false;
    // Runs last, so the callback sees the tween paused, facing forward and not complete.
    if (s->onRewind) s->onRewind();
}

void TweenOps::Restart(const TweenId& id) {
    TweenSlot* s = GetRoot(id);
    if (!s) return;
    TweenManager& m = *id.manager;
    TweenManager::DispatchGuard guard(m);
    if (s->started) {
        if (!m.GotoPosition(id.index, 0.0)) return;
    } else {
        s->position = 0.0;
    }
    // The id is resolved again after the jump, before the slot is written, in case the tween did
    // not outlive it.
    if (!Get(id)) return;
    s->complete = false;
    s->backwards = false;
    s->playing = true;
}

void TweenOps::Goto(const TweenId& id, float time, bool andPlay) {
    TweenSlot* s = GetRoot(id);
    if (!s) return;
    TweenManager& m = *id.manager;
    TweenManager::DispatchGuard guard(m);
    const double t = time > 0.0f ? static_cast<double>(time) : 0.0;
    // With a delay of 0.5, Goto(1.5) lands at position 2.0. Negative and NaN times go to the end
    // of the delay.
    if (!m.GotoPosition(id.index, s->delay + t)) return;
    if (Get(id)) s->playing = andPlay;
}

bool TweenOps::IsActive(const TweenId& id) { return Get(id) != nullptr; }

bool TweenOps::IsComplete(const TweenId& id) {
    const TweenSlot* s = Get(id);
    return s && s->complete;
}

bool TweenOps::IsPlaying(const TweenId& id) {
    const TweenSlot* s = Get(id);
    return s && s->playing && !s->complete;
}

bool TweenOps::IsBackwards(const TweenId& id) {
    const TweenSlot* s = Get(id);
    return s && s->backwards;
}

// With delay 0.5, duration 2 and position 5.5, the result is 5 with loops and 1 without. Yoyo
// loops are not mirrored here.
float TweenOps::Elapsed(const TweenId& id, bool includeLoops) {
    const TweenSlot* s = Get(id);
    if (!s) return 0.0f;
    const double t = std::max(0.0, s->position - s->delay);
    if (includeLoops || s->duration <= 0.0) return static_cast<float>(t);
    // At the exact end fmod would give 0, so a finished tween reports its full duration instead.
    if (s->complete) return static_cast<float>(s->duration);
    return static_cast<float>(std::fmod(t, s->duration));
}

float TweenOps::ElapsedPercentage(const TweenId& id, bool includeLoops) {
    const TweenSlot* s = Get(id);
    if (!s) return 0.0f;
    // A zero duration can't be divided by, so progress is either 0 or 1.
    if (s->duration <= 0.0) return s->complete ? 1.0f : 0.0f;
    const double t = std::max(0.0, s->position - s->delay);
    if (includeLoops) {
        const int64_t loops = EffLoops(*s);
        // Endless loops have no total to measure against, so this falls back to the fraction of
        // the current loop.
        if (loops < 0) return static_cast<float>(std::fmod(t, s->duration) / s->duration);
        // Duration 2 with 3 loops at t = 4.5 gives 4.5 / 6 = 0.75.
        return static_cast<float>(std::min(1.0, t / (s->duration * static_cast<double>(loops))));
    }
    if (s->complete) return 1.0f;
    return static_cast<float>(std::fmod(t, s->duration) / s->duration);
}

float TweenOps::Duration(const TweenId& id, bool includeLoops) {
    const TweenSlot* s = Get(id);
    if (!s) return 0.0f;
    if (!includeLoops) return static_cast<float>(s->duration);
    const int64_t loops = EffLoops(*s);
    if (loops < 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(s->duration * static_cast<double>(loops));
}

float TweenOps::Delay(const TweenId& id) {
    const TweenSlot* s = Get(id);
    return s ? static_cast<float>(s->delay) : 0.0f;
}

int TweenOps::Loops(const TweenId& id) {
    const TweenSlot* s = Get(id);
    return s ? s->loops : 0;
}

int TweenOps::CompletedLoops(const TweenId& id) {
    const TweenSlot* s = Get(id);
    if (!s) return 0;
    const int64_t loops = EffLoops(*s);
    if (s->complete) return static_cast<int>(loops);
    if (s->duration <= 0.0) return 0;
    const double t = std::max(0.0, s->position - s->delay);
    const double q = std::floor(t / s->duration);
    // An endless tween can pass the range of int, where the cast would be undefined, so the count
    // is capped first.
    return q > 2.0e9 ? 2000000000 : static_cast<int>(q);
}

const void* TweenOps::Target(const TweenId& id) {
    const TweenSlot* s = Get(id);
    return s ? s->target : nullptr;
}

// ---- sequences -----------------------------------------------------------------------------

namespace {
// Gives null for plain tweens and for sequences that have started, which makes the edits below do
// nothing on them.
TweenSlot* GetSequence(const TweenId& id) {
    TweenSlot* s = TweenOps::Get(id);
    return (s && s->isSequence && !s->started) ? s : nullptr;
}
// A child is handed over as a slot index, which has meaning only within one manager.
bool SameManager(const TweenId& a, const TweenId& b) { return a.manager && a.manager == b.manager; }
}  // namespace

void TweenOps::Append(const TweenId& seq, const TweenId& child) {
    TweenSlot* s = GetSequence(seq);
    if (!s || !SameManager(seq, child) || !Get(child)) return;
    seq.manager->AddChild(seq.index, child.index, s->duration);
}

void TweenOps::Join(const TweenId& seq, const TweenId& child) {
    TweenSlot* s = GetSequence(seq);
    if (!s || !SameManager(seq, child) || !Get(child)) return;
    // Callbacks and appended intervals leave lastStart alone, so a Join after them still lines up
    // with the tween added before.
    seq.manager->AddChild(seq.index, child.index, s->lastStart);
}

void TweenOps::Insert(const TweenId& seq, float time, const TweenId& child) {
    TweenSlot* s = GetSequence(seq);
    if (!s || !SameManager(seq, child) || !Get(child)) return;
    seq.manager->AddChild(seq.index, child.index, time > 0.0f ? time : 0.0);
}

void TweenOps::Prepend(const TweenId& seq, const TweenId& child) {
    TweenSlot* s = GetSequence(seq);
    if (!s || !SameManager(seq, child) || !Get(child)) return;
    // Taken before AddChild, so that the new length is the old one plus the child's, whatever
    // AddChild does to duration.
    const double oldDuration = s->duration;
    if (!seq.manager->AddChild(seq.index, child.index, 0.0)) return;
    const double d = s->entries.back().duration;
    // Shifts all but the new entry at the back. Prepending 0.5 s to a 2 s timeline with entries at
    // 0 and 1.5 moves them to 0.5 and 2, and the length becomes 2.5.
    for (size_t i = 0; i + 1 < s->entries.size(); ++i) s->entries[i].start += d;
    s->duration = oldDuration + d;
    s->lastStart = 0.0;
}

void TweenOps::AppendInterval(const TweenId& seq, float interval) {
    // A gap has no entry of its own; it just pushes back the point where the next Append starts.
    if (TweenSlot* s = GetSequence(seq)) s->duration += interval > 0.0f ? interval : 0.0;
}

void TweenOps::PrependInterval(const TweenId& seq, float interval) {
    TweenSlot* s = GetSequence(seq);
    if (!s || !(interval > 0.0f)) return;
    // Equal shifts keep the entries in order, so sorted can stay as it is. lastStart moves along
    // so that Join still finds the same tween.
    for (SequenceEntry& e : s->entries) e.start += interval;
    s->duration += interval;
    s->lastStart += interval;
}

namespace {
void AddCallbackEntry(TweenSlot& s, double time, TweenFn<void()> fn) {
    SequenceEntry e;
    e.start = time > 0.0 ? time : 0.0;
    e.isCallback = true;
    e.callback = std::move(fn);
    // A callback past the end stretches the timeline: one at 3 s on a 2 s sequence makes it 3 s
    // long.
    s.duration = std::max(s.duration, e.start);
    s.entries.push_back(std::move(e));
    // The entry goes to the back whatever its time, so the order can no longer be relied on.
    s.sorted = false;
}
}  // namespace

void TweenOps::InsertCallback(const TweenId& seq, float time, TweenFn<void()> fn) {
    if (TweenSlot* s = GetSequence(seq)) AddCallbackEntry(*s, time, std::move(fn));
}

void TweenOps::AppendCallback(const TweenId& seq, TweenFn<void()> fn) {
    if (TweenSlot* s = GetSequence(seq)) AddCallbackEntry(*s, s->duration, std::move(fn));
}

}  // namespace engine::detail
