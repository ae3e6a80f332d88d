/*
 * Runs time-based animations kept in reusable slots that outside code names by index plus
 * generation. Creation functions fill a slot; Update then advances each playing top-level slot
 * through GotoPosition, which turns a position into a loop and a local time, drives the value or
 * the child entries, and runs the callbacks. Sequences go through EvaluateSequence, which calls
 * GotoPosition again for their children. Killing is split in two: slots are first marked dead and
 * queued, and Flush recycles them later, so references held across callbacks still point at the
 * same slot.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/tween/TweenSlot.h"

namespace engine {

using detail::SequenceEntry;
using detail::TweenSlot;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// At most this many loop ends are reported (and sequence cycles replayed) in one step; a step
// that skips more loops jumps over the rest.
constexpr int64_t kMaxLoopsPerStep = 1000;
// Re-entrant moves of one tween from its own callbacks deeper than this skip the callbacks.
constexpr uint8_t kMaxGotoDepth = 4;

// Loops that count: 0 means 1; -1 (forever) counts as 1 inside a sequence.
int64_t EffectiveLoops(const TweenSlot& s) {
    if (s.loops == 0) return 1;
    if (s.loops < 0) return s.nested ? 1 : -1;
    return s.loops;
}

struct Cycle {
    int64_t loop = 0;
    double local = 0.0;  // seconds into that loop
};

// Splits a position into loop index and time within it, after taking off the delay. With delay 1,
// duration 2 and 3 loops, position 6 gives loop 2, local 1. Position 3 lies on an inner boundary
// and gives loop 1, local 0, but the very end, position 7, gives loop 2, local 2, so the last loop
// rests on its end and not on the start of a fourth.
Cycle CycleAt(const TweenSlot& s, double position) {
    const int64_t loops = EffectiveLoops(s);
    double t = position - s.delay;
    if (t < 0.0) t = 0.0;
    Cycle c;
    // A zero length would divide by zero below. The cycle lands in the last counted loop instead,
    // and RawTime then treats it as fully played.
    if (s.duration <= 0.0) {
        c.loop = loops > 0 ? loops - 1 : 0;
        c.local = 0.0;
        return c;
    }
    const double q = std::floor(t / s.duration);
    if (loops > 0 && q >= static_cast<double>(loops)) {
        c.loop = loops - 1;
        c.local = s.duration;
        return c;
    }
    // Endless tweens have no upper bound on q, and converting a double that does not fit in
    // int64_t is undefined, so the value is capped before the cast.
    c.loop = q > 9.0e15 ? static_cast<int64_t>(9.0e15) : static_cast<int64_t>(q);
    c.local = t - q * s.duration;
    // Rounding in the subtraction can leave the result slightly outside the loop, so both ends are
    // clamped.
    if (c.local < 0.0) c.local = 0.0;
    if (c.local > s.duration) c.local = s.duration;
    return c;
}

// Normalised time of a loop, mirrored on the backward loops of a yoyo.
double RawTime(const TweenSlot& s, const Cycle& c) {
    // Yields 0 to 1. In loop 1 of a yoyo with duration 2, local 0.5 gives 0.25, mirrored to 0.75.
    // A zero-length tween counts as 1.0, so a yoyo with an even number of loops ends at 0.
    double raw = s.duration > 0.0 ? c.local / s.duration : 1.0;
    if (s.loopType == LoopType::Yoyo && (c.loop % 2) == 1) raw = 1.0 - raw;
    return raw;
}

// Timeline time of a sequence at a cycle position (the sequence's ease warps its timeline).
double SequenceTime(const TweenSlot& s, const Cycle& c) {
    const double raw = RawTime(s, c);
    // The plain linear case skips Eval and with it the round trip through float, which would cost
    // precision on long timelines.
    const bool linear = s.ease.type == EaseType::Linear && !s.ease.custom;
    const double eased = linear ? raw : static_cast<double>(s.ease.Eval(static_cast<float>(raw)));
    // An ease may overshoot below 0 or above 1; the clamp keeps the result on the timeline.
    return std::clamp(eased * s.duration, 0.0, s.duration);
}

void SortEntries(TweenSlot& s) {
    // Insertion sort: stable, allocation-free, and timelines are short.
    auto& e = s.entries;
    for (size_t i = 1; i < e.size(); ++i) {
        size_t j = i;
        // The strict comparison leaves entries with equal start times in the order they were
        // added.
        while (j > 0 && e[j - 1].start > e[j].start) {
            std::swap(e[j - 1], e[j]);
            --j;
        }
    }
    s.sorted = true;
}

}  // namespace

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    // No callbacks: their owners may already be gone at shutdown.
    chunks_.clear();
}

TweenManager& TweenManager::Instance() {
    static TweenManager instance;
    return instance;
}

// ---- storage -------------------------------------------------------------------------------

TweenSlot& TweenManager::Slot(uint32_t index) { return chunks_[index >> kChunkBits][index & (kChunkSize - 1)]; }

// The high bits of the index pick the chunk and the low bits the slot inside it. Growing chunks_
// moves only the pointers, not the slots, so a TweenSlot reference stays valid while callbacks
// create more tweens.
const TweenSlot& TweenManager::Slot(uint32_t index) const {
    return chunks_[index >> kChunkBits][index & (kChunkSize - 1)];
}

// Turns a handle into its slot, or null if it belongs to another manager, is out of range, or its
// tween has died. MarkDead raises the generation, so an old handle does not match a later tween in
// the same slot.
TweenSlot* TweenManager::Resolve(const TweenId& id) {
    if (id.manager != this || id.index >= slotCount_) return nullptr;
    TweenSlot& s = Slot(id.index);
    if (!s.alive || s.generation != id.generation) return nullptr;
    return &s;
}

const TweenSlot* TweenManager::Resolve(const TweenId& id) const {
    if (id.manager != this || id.index >= slotCount_) return nullptr;
    const TweenSlot& s = Slot(id.index);
    if (!s.alive || s.generation != id.generation) return nullptr;
    return &s;
}

void TweenManager::Reserve(size_t tweens) {
    // Storage grows by whole chunks. slotCount_ is untouched, so NewSlot hands out these slots one
    // by one before it needs another chunk.
    while (static_cast<size_t>(chunks_.size()) * kChunkSize < tweens) {
        chunks_.push_back(std::make_unique<TweenSlot[]>(kChunkSize));
    }
    drivers_.Reserve(tweens);
    active_.reserve(tweens);
    pending_.reserve(tweens);
    dead_.reserve(tweens);
    freeList_.reserve(tweens);
}

// Takes the most recently freed slot, or else the next unused one. Only a few fields are set here
// because ReleaseSlot has already put the others back to their defaults. While Update is running
// the new tween goes to pending_, so it gets its first step in a later Update.
TweenId TweenManager::NewSlot(bool sequence) {
    uint32_t index;
    if (!freeList_.empty()) {
        index = freeList_.back();
        freeList_.pop_back();
    } else {
        if (static_cast<size_t>(slotCount_) == chunks_.size() * kChunkSize) {
            chunks_.push_back(std::make_unique<TweenSlot[]>(kChunkSize));
            // Room for every slot in the lists a slot passes through, so killing and releasing
            // tweens never grows them.
            const size_t slots = chunks_.size() * kChunkSize;
            freeList_.reserve(slots);
            dead_.reserve(slots);
            active_.reserve(slots);
            pending_.reserve(slots);
        }
        index = slotCount_++;
    }
    TweenSlot& s = Slot(index);
    s.alive = true;
    s.isSequence = sequence;
    s.ease.type = sequence ? EaseType::Linear : defaultEase_;
    s.autoKill = defaultAutoKill_;
    (updating_ ? pending_ : active_).push_back(SlotRef{index, s.generation});
    return TweenId{this, index, s.generation};
}

void TweenManager::ReleaseSlot(uint32_t index) {
    TweenSlot& s = Slot(index);
    // The generation must survive the reset below; starting over would let old handles match the
    // next tween in this slot.
    const uint32_t generation = s.generation;
    // Move the callables out first: their destructors may call back into the manager.
    auto driver = std::move(s.driver);
    auto entries = std::move(s.entries);
    auto link = std::move(s.link);
    auto custom = std::move(s.ease.custom);
    auto a = std::move(s.onStart), b = std::move(s.onUpdate), c = std::move(s.onStepComplete),
         d = std::move(s.onComplete), e = std::move(s.onKill), f = std::move(s.onRewind);
    s = TweenSlot{};
    s.generation = generation;
    entries.clear();
    s.entries = std::move(entries);  // keep the capacity for the next sequence
    // The moved-out callables are destroyed only when this function returns. By then the slot is
    // reset and listed as free, so a destructor that creates a tween may already reuse it.
    freeList_.push_back(index);
}

void TweenManager::Flush() {
    ++dispatchDepth_;
    // The size is read again on each pass, so slots that destructors add to dead_ during the loop
    // are released in the same call.
    for (size_t i = 0; i < dead_.size(); ++i) ReleaseSlot(dead_[i]);
    dead_.clear();
    --dispatchDepth_;
}

// ---- creation ------------------------------------------------------------------------------

Tween TweenManager::Create(detail::DriverPool::Ptr driver, float duration) {
    const TweenId id = NewSlot(false);
    TweenSlot& s = Slot(id.index);
    s.driver = std::move(driver);
    // Negative and NaN durations both fail this comparison and become zero, which makes the tween
    // finish as soon as its delay has passed.
    s.duration = duration > 0.0f ? duration : 0.0;
    return Tween(id);
}

Tween TweenManager::RotateTo(TweenFn<glm::quat()> getter, TweenFn<void(glm::quat)> setter,
                             glm::quat end, float duration) {
    return To<glm::quat>(std::move(getter), std::move(setter), end, duration);
}

Tween TweenManager::RotateBy(TweenFn<glm::quat()> getter, TweenFn<void(glm::quat)> setter,
                             glm::vec3 eulerDegrees, float duration, RotateMode mode) {
    return Create(drivers_.Make<detail::EulerAddDriver>(std::move(getter), std::move(setter), eulerDegrees, mode),
                  duration);
}

Tween TweenManager::Fade(TweenFn<glm::vec4()> getter, TweenFn<void(glm::vec4)> setter, float endAlpha,
                         float duration) {
    // The getter is shared because both lambdas need it: one reads the starting alpha, the other
    // reads the whole colour at every write. Changes made elsewhere to red, green and blue during
    // the fade are therefore kept. With an empty getter the colour is taken as opaque white.
    auto g = std::make_shared<TweenFn<glm::vec4()>>(std::move(getter));
    TweenFn<float()> alphaGet = [g] { return (*g) ? (*g)().a : 1.0f; };
    TweenFn<void(float)> alphaSet = [g, s = std::move(setter)](float a) {
        glm::vec4 c = (*g) ? (*g)() : glm::vec4(1.0f);
        c.a = a;
        if (s) s(c);
    };
    return To<float>(std::move(alphaGet), std::move(alphaSet), endAlpha, duration);
}

Tween TweenManager::Jump(TweenFn<glm::vec3()> getter, TweenFn<void(glm::vec3)> setter, glm::vec3 end,
                         float power, int jumps, float duration) {
    return Create(drivers_.Make<detail::JumpDriver>(std::move(getter), std::move(setter), end, power, jumps),
                  duration);
}

namespace {

glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
    const float len = glm::length(v);
    // Short vectors are returned unchanged; the second test also keeps a zero vector from dividing
    // by zero when maxLength is negative.
    if (len <= maxLength || len <= 0.0f) return v;
    return v * (maxLength / len);
}

// Shares of the duration of the pieces of a punch or a fading shake: later pieces are longer.
std::vector<float> GrowingDurations(int pieces) {
    // These are relative weights, not seconds: three pieces get 1, 2 and 3, or one sixth, one
    // third and one half of the duration.
    std::vector<float> d(static_cast<size_t>(pieces));
    for (int i = 0; i < pieces; ++i) d[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    return d;
}

// Treats vibrato as pieces per second: 10 over 0.5 seconds gives 5. The minimum of 2 leaves at
// least one moving piece before the final one, whose offset is zero.
int PieceCount(int vibrato, float duration) {
    const int n = static_cast<int>(static_cast<float>(vibrato) * duration);
    return n < 2 ? 2 : n;
}

// Swings back and forth around zero with shrinking reach; elasticity scales only the backward
// swings, and the last offset stays zero so the value returns to its start. A direction of length
// 1 with 4 pieces and elasticity 0.5 gives 1, -0.375, 0.5 and 0 along that direction.
std::vector<glm::vec3> PunchOffsets(glm::vec3 direction, int pieces, float elasticity) {
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    float strength = glm::length(direction);
    const float decay = strength / static_cast<float>(pieces);
    std::vector<glm::vec3> tos(static_cast<size_t>(pieces), glm::vec3(0.0f));
    for (int i = 0; i < pieces; ++i) {
        if (i < pieces - 1) {
            if (i == 0) tos[0] = direction;
            else if (i % 2 != 0) tos[static_cast<size_t>(i)] = -ClampMagnitude(direction, strength * elasticity);
            else tos[static_cast<size_t>(i)] = ClampMagnitude(direction, strength);
        }
        strength -= decay;
    }
    return tos;
}

glm::vec3 FromAngle(float degrees, float magnitude) {
    const float r = glm::radians(degrees);
    return glm::vec3(std::cos(r) * magnitude, std::sin(r) * magnitude, 0.0f);
}

}  // namespace

Tween TweenManager::Punch(TweenFn<glm::vec3()> getter, TweenFn<void(glm::vec3)> setter, glm::vec3 punch,
                          float duration, int vibrato, float elasticity) {
    const int n = PieceCount(vibrato, duration);
    return Create(drivers_.Make<detail::OffsetChainDriver<glm::vec3>>(
                      std::move(getter), std::move(setter), PunchOffsets(punch, n, elasticity), GrowingDurations(n)),
                  duration);
}

Tween TweenManager::PunchRotation(TweenFn<glm::quat()> getter, TweenFn<void(glm::quat)> setter,
                                  glm::vec3 punchDegrees, float duration, int vibrato, float elasticity) {
    const int n = PieceCount(vibrato, duration);
    return Create(drivers_.Make<detail::OffsetChainDriver<glm::quat>>(std::move(getter), std::move(setter),
                                                                         PunchOffsets(punchDegrees, n, elasticity),
                                                                         GrowingDurations(n)),
                  duration);
}

// The same seed followed by the same shake calls in the same order gives the same offsets, since
// all draws advance this one state.
void TweenManager::SetRandomSeed(uint64_t seed) { rng_ = seed ^ 0x9E3779B97F4A7C15ull; }

float TweenManager::NextRandom() {
    // splitmix64
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1) and cannot
    // round up to 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
}

namespace {

// Offsets of a shake: each direction roughly opposite the previous one, turned by up to
// `randomness` degrees; the last offset is zero.
template <class Rand>
std::vector<glm::vec3> ShakeOffsets(Rand&& rand, int pieces, glm::vec3 strength, float randomness, bool fadeOut,
                                    bool ignoreZ, bool vectorBased) {
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    auto range = [&](float lo, float hi) { return lo + (hi - lo) * rand(); };
    // In the scalar form the caller spreads one strength over all three components, so x alone is
    // the magnitude; the length would be larger by the square root of 3.
    const float magnitude0 = vectorBased ? glm::length(strength) : strength.x;
    float magnitude = magnitude0;
    const float decay = magnitude / static_cast<float>(pieces);
    float angle = range(0.0f, 360.0f);
    std::vector<glm::vec3> tos(static_cast<size_t>(pieces), glm::vec3(0.0f));
    for (int i = 0; i < pieces - 1; ++i) {
        // Turning by half a circle sends each piece across the centre, and the random part varies
        // it. From 30 degrees with randomness 90, the next angle falls between -240 and -60.
        if (i > 0) angle = angle - 180.0f + range(-randomness, randomness);
        // FromAngle works in the XY plane, so the turn about Y is what brings in Z movement. With
        // ignoreZ the identity rotation keeps z at zero and draws no random number.
        const glm::quat turn = ignoreZ ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f)
                                       : glm::angleAxis(glm::radians(range(-randomness, randomness)),
                                                        glm::vec3(0.0f, 1.0f, 0.0f));
        if (vectorBased) {
            // The direction has unit length here and is scaled per axis, so an axis with zero
            // strength does not move. With fadeOut and 4 pieces the factors are 1, 0.75 and 0.5
            // before the final zero.
            const float fade = magnitude0 > 0.0f ? magnitude / magnitude0 : 0.0f;
            tos[static_cast<size_t>(i)] = (turn * FromAngle(angle, 1.0f)) * strength * fade;
        } else {
            tos[static_cast<size_t>(i)] = turn * FromAngle(angle, magnitude);
        }
        if (fadeOut) magnitude -= decay;
    }
    return tos;
}

std::vector<float> EqualDurations(int pieces) { return std::vector<float>(static_cast<size_t>(pieces), 1.0f); }

}  // namespace

Tween TweenManager::Shake(TweenFn<glm::vec3()> getter, TweenFn<void(glm::vec3)> setter, float duration,
                          float strength, int vibrato, float randomness, bool fadeOut, bool ignoreZAxis) {
    const int n = PieceCount(vibrato, duration);
    // The offsets are drawn when the tween is created, not when it starts, so the order of
    // creation calls decides which random numbers each shake gets.
    auto offsets = ShakeOffsets([this] { return NextRandom(); }, n, glm::vec3(strength), randomness, fadeOut,
                                ignoreZAxis, false);
    return Create(drivers_.Make<detail::OffsetChainDriver<glm::vec3>>(
                      std::move(getter), std::move(setter), std::move(offsets),
                      fadeOut ? GrowingDurations(n) : EqualDurations(n)),
                  duration);
}

Tween TweenManager::Shake(TweenFn<glm::vec3()> getter, TweenFn<void(glm::vec3)> setter, float duration,
                          glm::vec3 strength, int vibrato, float randomness, bool fadeOut) {
    const int n = PieceCount(vibrato, duration);
    auto offsets = ShakeOffsets([this] { return NextRandom(); }, n, strength, randomness, fadeOut, false, true);
    return Create(drivers_.Make<detail::OffsetChainDriver<glm::vec3>>(
                      std::move(getter), std::move(setter), std::move(offsets),
                      fadeOut ? GrowingDurations(n) : EqualDurations(n)),
                  duration);
}

Tween TweenManager::ShakeRotation(TweenFn<glm::quat()> getter, TweenFn<void(glm::quat)> setter,
                                  float duration, glm::vec3 strengthDegrees, int vibrato, float randomness,
                                  bool fadeOut) {
    const int n = PieceCount(vibrato, duration);
    auto offsets = ShakeOffsets([this] { return NextRandom(); }, n, strengthDegrees, randomness, fadeOut, false, true);
    return Create(drivers_.Make<detail::OffsetChainDriver<glm::quat>>(
                      std::move(getter), std::move(setter), std::move(offsets),
                      fadeOut ? GrowingDurations(n) : EqualDurations(n)),
                  duration);
}

Tween TweenManager::DelayedCall(float delay, TweenFn<void()> fn) {
    // A tween with no driver and no length: GotoPosition returns early during the delay, then
    // starts and completes it in one step, and onComplete runs the function. Killing it earlier
    // without completing means the function does not run.
    Tween t = Create(nullptr, 0.0f);
    TweenSlot& s = Slot(t.Id().index);
    s.delay = delay > 0.0f ? delay : 0.0;
    s.onComplete = std::move(fn);
    return t;
}

Sequence TweenManager::CreateSequence() { return Sequence(NewSlot(true)); }

// ---- playback ------------------------------------------------------------------------------

double TweenManager::FullDuration(const TweenSlot& s) const {
    // The delay counts once, not per loop: delay 1, duration 2 and 3 loops make 7. Endless tweens
    // get infinity, so no finite position reaches their end.
    const int64_t loops = EffectiveLoops(s);
    if (loops < 0) return kInfinity;
    return s.delay + s.duration * static_cast<double>(loops);
}

bool TweenManager::CheckLink(uint32_t index) {
    TweenSlot& s = Slot(index);
    // The link is a test of whether the tween should go on living. When it fails the tween dies
    // without onComplete or onKill.
    if (s.link && !s.link()) {
        KillSilently(index);
        return false;
    }
    return true;
}

// Moves a tween to an absolute position, delay included, and fires what that move calls for.
// Returns false once the tween is dead, and true if it is alive, even when one of its callbacks
// moved it elsewhere and the rest of this move was dropped.
bool TweenManager::GotoPosition(uint32_t index, double position) {
    TweenSlot& s = Slot(index);
    const uint32_t gen = s.generation;
    auto alive = [&] { return s.alive && s.generation == gen; };
    if (!alive()) return false;
    if (!CheckLink(index)) return false;

    const double full = FullDuration(s);
    // Written as a negated test so that NaN also becomes 0.
    if (!(position > 0.0)) position = 0.0;
    if (position > full) position = full;
    const double old = s.position;
    s.position = position;
    // Each move takes a new serial before any callback runs. If a callback moves the same tween,
    // the serial changes and this outer call stops instead of carrying on with outdated cycles.
    const uint32_t serial = ++s.serial;
    // A callback that keeps moving its own tween: past a few levels, move without callbacks.
    if (s.gotoDepth >= kMaxGotoDepth) return true;
    struct DepthScope {
        uint8_t& d;
        explicit DepthScope(uint8_t& depth) : d(depth) { ++d; }
        ~DepthScope() { --d; }
    } depthScope(s.gotoDepth);
    // After a callback: stop if the tween died or the callback moved it itself.
    auto interrupted = [&] { return !alive() || s.serial != serial; };

    if (!s.started) {
        // During the delay only the position is recorded; the driver is not started and no
        // callback fires. Once started, a tween moved back into its delay is held at the beginning
        // of loop 0 instead.
        if (position < s.delay) return true;
        s.started = true;
        if (s.driver) s.driver->Start();
        // EvaluateSequence relies on entries being in start order, so the sort has to come before
        // its first call.
        if (s.isSequence && !s.sorted) SortEntries(s);
        if (s.onStart) {
            s.onStart();
            if (interrupted()) return alive();
        }
    }

    const Cycle now = CycleAt(s, position);
    const Cycle before = CycleAt(s, old);
    const bool forward = position >= old;
    const bool reachesEnd = position >= full;  // never true for infinite loops
    int64_t loopEnds = 0;

    if (!s.isSequence) {
        if (s.driver) {
            // Only incremental loops pass the number of finished loops to the driver; the other
            // loop types pass 0.
            const int offset = s.loopType == LoopType::Incremental ? static_cast<int>(now.loop) : 0;
            s.driver->Apply(static_cast<float>(RawTime(s, now)), s.ease, offset);
        }
        // Ends are only counted here and reported after onUpdate. Going from 0.5 to 3 with
        // duration 1 and 3 loops counts 2, and reaching the end adds the third. Backward moves
        // report none.
        if (forward && now.loop > before.loop) loopEnds = now.loop - before.loop;
    } else {
        if (now.loop > before.loop) {
            int64_t c = before.loop;
            // Moving from loop 0 to loop 5000 replays only loops 4000 to 4999.
            if (now.loop - c > kMaxLoopsPerStep) c = now.loop - kMaxLoopsPerStep;
            for (; c < now.loop; ++c) {
                // Each crossed loop is played to its end, reported, and then moved to the start of
                // the next one. For a restarting sequence that second call runs backwards, which
                // rewinds the children and re-arms the callbacks; for a yoyo both times are equal
                // and nothing moves.
                EvaluateSequence(index, s.seqTime, SequenceTime(s, Cycle{c, s.duration}));
                if (interrupted()) return alive();
                if (s.onStepComplete) {
                    s.onStepComplete();
                    if (interrupted()) return alive();
                }
                EvaluateSequence(index, s.seqTime, SequenceTime(s, Cycle{c + 1, 0.0}));
                if (interrupted()) return alive();
            }
        } else if (now.loop < before.loop) {
            int64_t c = before.loop;
            if (c - now.loop > kMaxLoopsPerStep) c = now.loop + kMaxLoopsPerStep;
            for (; c > now.loop; --c) {
                // The mirror of the forward case: rewind to the start of loop c, then enter loop c
                // - 1 at its end. onStepComplete is not called in this direction.
                EvaluateSequence(index, s.seqTime, SequenceTime(s, Cycle{c, 0.0}));
                if (interrupted()) return alive();
                EvaluateSequence(index, s.seqTime, SequenceTime(s, Cycle{c - 1, s.duration}));
                if (interrupted()) return alive();
            }
        }
        // Starts from seqTime, not from the old position, because the replayed loops above have
        // already moved it.
        EvaluateSequence(index, s.seqTime, SequenceTime(s, now));
        if (interrupted()) return alive();
    }

    if (s.onUpdate) {
        s.onUpdate();
        if (interrupted()) return alive();
    }
    // The final loop has no following loop to reveal its end, so it is added here, once. Moving
    // away from the end clears the flag, which lets the tween complete again later.
    if (reachesEnd && !s.complete) ++loopEnds;
    else if (!reachesEnd) s.complete = false;
    if (loopEnds > kMaxLoopsPerStep) loopEnds = kMaxLoopsPerStep;
    for (int64_t i = 0; i < loopEnds && s.onStepComplete; ++i) {
        s.onStepComplete();
        if (interrupted()) return alive();
    }
    if (reachesEnd && !s.complete) {
        // Set before onComplete runs, so a Complete call from inside that callback finds nothing
        // left to do.
        s.complete = true;
        if (s.onComplete) {
            s.onComplete();
            if (interrupted()) return alive();
        }
        // Nested tweens outlive their own completion because the sequence may rewind or loop over
        // them again.
        if (s.autoKill && !s.nested && s.complete) {
            KillTween(index, false);
            return false;
        }
    }
    return true;
}

// Moves the children and fires the callbacks of a sequence between two timeline times. A direction
// change is read from the two times alone, and the work stops as soon as something called from
// here kills or moves the sequence.
void TweenManager::EvaluateSequence(uint32_t index, double from, double to) {
    TweenSlot& s = Slot(index);
    const uint32_t gen = s.generation;
    const uint32_t serial = s.serial;
    auto interrupted = [&] { return !s.alive || s.generation != gen || s.serial != serial; };
    s.seqTime = to;
    const size_t n = s.entries.size();
    if (to >= from) {
        for (size_t i = 0; i < n; ++i) {
            SequenceEntry& e = s.entries[i];
            if (e.start > to) continue;
            if (e.isCallback) {
                if (e.fired) continue;
                // Marked before the call, so a callback that moves its own sequence is not fired a
                // second time by the nested evaluation.
                e.fired = true;
                if (e.callback) {
                    e.callback();
                    if (interrupted()) return;
                }
                continue;
            }
            if (e.index >= slotCount_) continue;
            TweenSlot& child = Slot(e.index);
            if (!child.alive || child.generation != e.generation) continue;
            // Past its end a child is held there: with start 1 and duration 2, timeline time 4
            // gives position 2.
            const double pos = std::min(to - e.start, e.duration);
            // Children already in place are skipped, so finished ones do not get onUpdate at every
            // step. The started test matters at position 0, where a child that has yet to begin
            // would look as if it were in place.
            if (child.started && child.position == pos) continue;
            GotoPosition(e.index, pos);
            if (interrupted()) return;
        }
    } else {
        // Rewinding goes from last to first, so when two children drive the same value the earlier
        // one writes last.
        for (size_t i = n; i-- > 0;) {
            SequenceEntry& e = s.entries[i];
            if (e.isCallback) {
                // Callbacks do not fire backwards; they are only armed again. Rewinding from 5 to
                // 2 re-arms those at 2 and 3 but leaves one at 1 fired.
                if (e.start >= to) e.fired = false;
                continue;
            }
            if (e.index >= slotCount_) continue;
            TweenSlot& child = Slot(e.index);
            if (!child.alive || child.generation != e.generation || !child.started) continue;
            const double pos = std::clamp(to - e.start, 0.0, e.duration);
            if (child.position == pos) continue;
            GotoPosition(e.index, pos);
            if (interrupted()) return;
        }
    }
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
    DispatchGuard guard(*this);
    updating_ = true;
    // Entries are copied from the list and checked by generation, since a callback may kill tweens
    // that are still to come in this loop.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const SlotRef ref = active_[i];
        TweenSlot& s = Slot(ref.index);
        if (!s.alive || s.generation != ref.generation || s.nested) continue;
        if (!CheckLink(ref.index)) continue;
        if (!s.playing) continue;
        // A completed tween without auto-kill stays in the list and can still be played backwards
        // from its end.
        if (s.complete && !s.backwards) continue;
        double dt = static_cast<double>(s.unscaled ? unscaledDt : scaledDt) * timeScale_ * s.timeScale;
        // With no time passing, for example at time scale 0, started tweens are left alone. One
        // that has not started still gets a step of 0, so without a delay it starts at once.
        if (!(dt > 0.0)) {
            if (s.started) continue;
            dt = 0.0;
        }
        if (s.backwards) {
            if (!GotoPosition(ref.index, s.position - dt)) continue;
            // Position 0 lies before the delay, so a rewind also plays back through the delay time
            // before it stops and reports.
            if (s.position <= 0.0) {
                s.playing = false;
                if (s.onRewind) s.onRewind();
            }
        } else {
            GotoPosition(ref.index, s.position + dt);
        }
    }
    updating_ = false;

    // Compacts the list in place and keeps its order. Dead tweens drop out, as do those that have
    // since joined a sequence, because the sequence now moves them. Tweens created during the loop
    // are appended afterwards.
    size_t w = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        const SlotRef ref = active_[i];
        const TweenSlot& s = Slot(ref.index);
        if (s.alive && s.generation == ref.generation && !s.nested) active_[w++] = ref;
    }
    active_.resize(w);
    for (const SlotRef& ref : pending_) {
        const TweenSlot& s = Slot(ref.index);
        if (s.alive && s.generation == ref.generation && !s.nested) active_.push_back(ref);
    }
    pending_.clear();
}

// ---- kill and complete ---------------------------------------------------------------------

void TweenManager::MarkDead(uint32_t index) {
    TweenSlot& s = Slot(index);
    // This early return keeps a slot from being queued twice, which would put it on the free list
    // twice and hand it to two tweens.
    if (!s.alive) return;
    s.alive = false;
    // Invalidates existing handles at once, even though the slot is recycled later. On wrap-around
    // the value 0 is skipped.
    if (++s.generation == 0) s.generation = 1;
    dead_.push_back(index);
    for (SequenceEntry& e : s.entries) {
        if (e.isCallback || e.index >= slotCount_) continue;
        TweenSlot& child = Slot(e.index);
        if (child.alive && child.generation == e.generation) {
            MarkDead(e.index);
            e.generation = child.generation;  // still names the (now dead) child until release
        }
    }
}

// Runs onKill for children before their parent. MarkDead has finished the whole tree by then, so
// no callback can reach a tween of this tree through its handle.
void TweenManager::FireKillCallbacks(uint32_t index) {
    TweenSlot& s = Slot(index);
    for (SequenceEntry& e : s.entries) {
        if (e.isCallback || e.index >= slotCount_) continue;
        TweenSlot& child = Slot(e.index);
        if (!child.alive && child.generation == e.generation && child.parent == index) FireKillCallbacks(e.index);
    }
    if (s.onKill) s.onKill();
}

void TweenManager::KillTween(uint32_t index, bool complete) {
    DispatchGuard guard(*this);
    TweenSlot& s = Slot(index);
    if (!s.alive) return;
    const uint32_t gen = s.generation;
    // Endless tweens have no end to complete to and are simply killed, as are those already
    // complete.
    if (complete && !s.complete && EffectiveLoops(s) > 0) {
        CompleteTween(index);
        if (!s.alive || s.generation != gen) return;  // auto-killed on completion
    }
    MarkDead(index);
    FireKillCallbacks(index);
}

void TweenManager::KillSilently(uint32_t index) {
    DispatchGuard guard(*this);
    MarkDead(index);
}

void TweenManager::CompleteTween(uint32_t index) {
    DispatchGuard guard(*this);
    TweenSlot& s = Slot(index);
    if (!s.alive || s.complete || EffectiveLoops(s) < 0) return;
    // The full length covers the delay and all loops, so the single jump below starts a waiting
    // tween, reports its loop ends and completes it.
    const double full = FullDuration(s);
    // Already being moved to its end (Complete called from its own callbacks): that move finishes it.
    if (s.started && s.position >= full) return;
    GotoPosition(index, full);
}

int TweenManager::KillTarget(const void* target, bool complete) {
    DispatchGuard guard(*this);
    int count = 0;
    for (std::vector<SlotRef>* list : {&active_, &pending_}) {
        // Kill callbacks may create tweens and so grow this list. The size is fixed first and each
        // entry is copied, because growth can move the storage and entries added to this list
        // meanwhile are not meant to be visited.
        const size_t n = list->size();
        for (size_t i = 0; i < n; ++i) {
            const SlotRef ref = (*list)[i];
            TweenSlot& s = Slot(ref.index);
            if (!s.alive || s.generation != ref.generation || s.nested || s.target != target) continue;
            KillTween(ref.index, complete);
            ++count;
        }
    }
    return count;
}

int TweenManager::CompleteTarget(const void* target) {
    DispatchGuard guard(*this);
    int count = 0;
    for (std::vector<SlotRef>* list : {&active_, &pending_}) {
        const size_t n = list->size();
        for (size_t i = 0; i < n; ++i) {
            const SlotRef ref = (*list)[i];
            TweenSlot& s = Slot(ref.index);
            if (!s.alive || s.generation != ref.generation || s.nested || s.target != target) continue;
            // Tweens that are finished or endless cannot be completed and are left out of the
            // count.
            if (s.complete || EffectiveLoops(s) < 0) continue;
            CompleteTween(ref.index);
            ++count;
        }
    }
    return count;
}

int TweenManager::PauseTarget(const void* target) {
    int count = 0;
    for (std::vector<SlotRef>* list : {&active_, &pending_}) {
        for (const SlotRef& ref : *list) {
            TweenSlot& s = Slot(ref.index);
            if (!s.alive || s.generation != ref.generation || s.nested || s.target != target) continue;
            // Counts only tweens whose state changes. No callbacks run here, so the lists can be
            // walked directly.
            if (s.playing) ++count;
            s.playing = false;
        }
    }
    return count;
}

int TweenManager::PlayTarget(const void* target) {
    int count = 0;
    for (std::vector<SlotRef>* list : {&active_, &pending_}) {
        for (const SlotRef& ref : *list) {
            TweenSlot& s = Slot(ref.index);
            if (!s.alive || s.generation != ref.generation || s.nested || s.target != target) continue;
            if (!s.playing) ++count;
            // Leaves the direction alone, so a tween paused while rewinding goes on rewinding.
            s.playing = true;
        }
    }
    return count;
}

bool TweenManager::IsTweening(const void* target) const {
    for (const std::vector<SlotRef>* list : {&active_, &pending_}) {
        for (const SlotRef& ref : *list) {
            const TweenSlot& s = Slot(ref.index);
            // A tween waiting in its delay counts as tweening; a paused one does not. Looking
            // through pending_ too makes tweens created during Update visible at once.
            if (s.alive && s.generation == ref.generation && !s.nested && s.target == target && s.playing &&
                !s.complete) {
                return true;
            }
        }
    }
    return false;
}

int TweenManager::KillAll(bool complete) {
    DispatchGuard guard(*this);
    int count = 0;
    for (std::vector<SlotRef>* list : {&active_, &pending_}) {
        const size_t n = list->size();
        for (size_t i = 0; i < n; ++i) {
            const SlotRef ref = (*list)[i];
            TweenSlot& s = Slot(ref.index);
            // Nested tweens are neither killed directly nor counted; they die with their sequence.
            if (!s.alive || s.generation != ref.generation || s.nested) continue;
            KillTween(ref.index, complete);
            ++count;
        }
    }
    return count;
}

size_t TweenManager::ActiveCount() const {
    size_t count = 0;
    for (const std::vector<SlotRef>* list : {&active_, &pending_}) {
        for (const SlotRef& ref : *list) {
            const TweenSlot& s = Slot(ref.index);
            // Paused tweens and completed ones that were not auto-killed are counted too.
            if (s.alive && s.generation == ref.generation && !s.nested) ++count;
        }
    }
    return count;
}

// ---- sequences -----------------------------------------------------------------------------

bool TweenManager::AddChild(uint32_t seqIndex, uint32_t childIndex, double start) {
    TweenSlot& seq = Slot(seqIndex);
    TweenSlot& child = Slot(childIndex);
    // Both sides must still be unstarted: the entries are sorted when the sequence starts, and the
    // child's length is fixed when it is added. A child can belong to only one sequence.
    if (!seq.isSequence || seqIndex == childIndex || child.nested || child.started || seq.started) return false;
    // A sequence cannot contain one of its own ancestors.
    for (uint32_t p = seqIndex; p != detail::kNoParent; p = Slot(p).parent) {
        if (p == childIndex) return false;
        if (!Slot(p).nested) break;
    }
    // Must be set before FullDuration below, which then counts endless loops as one and returns a
    // finite length. A child with delay 0.5, duration 2 and endless loops, added at 1, takes 2.5
    // seconds and stretches the sequence to at least 3.5. The child's entry stays in the manager's
    // lists until the next Update, which is why the loops over them test this flag.
    child.nested = true;
    child.parent = seqIndex;
    SequenceEntry e;
    e.start = start < 0.0 ? 0.0 : start;
    e.duration = FullDuration(child);
    e.index = childIndex;
    e.generation = child.generation;
    seq.duration = std::max(seq.duration, e.start + e.duration);
    seq.lastStart = e.start;
    seq.entries.push_back(std::move(e));
    seq.sorted = false;
    return true;
}

}  // namespace engine
