// Internal to engine/tween: the storage of one tween or sequence inside the TweenManager.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/DriverPool.h"
#include "engine/tween/TweenDriver.h"

namespace engine::detail {

inline constexpr uint32_t kNoParent = 0xFFFFFFFFu;

// One item of a sequence's timeline: a child tween or a callback.
struct SequenceEntry {
    double start = 0.0;     // seconds into the timeline
    double duration = 0.0;  // the child's full duration (delay and loops included); 0 for callbacks
    uint32_t index = 0;     // child slot
    uint32_t generation = 0;
    TweenFn<void()> callback;  // set for callback entries
    bool isCallback = false;
    bool fired = false;
};

struct TweenSlot {
    uint32_t generation = 1;  // bumped when killed; handles compare it
    uint32_t serial = 0;      // bumped on every position change, to notice re-entrant moves
    uint8_t gotoDepth = 0;    // nesting of position changes (callbacks moving their own tween)
    bool alive = false;
    bool isSequence = false;
    bool nested = false;  // owned by a sequence
    bool started = false;
    bool complete = false;
    bool playing = true;
    bool backwards = false;
    bool autoKill = true;
    bool unscaled = false;
    bool sorted = false;  // sequence entries sorted by start
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    double delay = 0.0;
    double duration = 0.0;  // one loop; for a sequence, its timeline length
    double position = 0.0;  // seconds since creation, delay included
    float timeScale = 1.0f;
    EaseSpec ease;
    const void* target = nullptr;
    TweenFn<bool()> link;
    TweenFn<void()> onStart, onUpdate, onStepComplete, onComplete, onKill, onRewind;
    DriverPool::Ptr driver;

    // Sequences.
    std::vector<SequenceEntry> entries;
    double lastStart = 0.0;  // start of the last added child (Join starts there)
    double seqTime = 0.0;    // timeline time last evaluated
    uint32_t parent = kNoParent;
};

}  // namespace engine::detail
