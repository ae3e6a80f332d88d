/*
 * Turns the events of one strip into sound. Awake finds or adds the audio source and subscribes to
 * the Tape beside it; size changes then drive the pull ladder, throws play a random clip, and
 * attached bodies are voiced one by one. Reaching step 1 of the ladder on an electric strip starts
 * the crackle routine on a separate source. The first attachment starts a clock in Update that
 * both the snaps and the crackle use to decide when to stop.
 */
#include "tape/sounds/TapeSounds.h"

#include <algorithm>
#include <cmath>

#include "core/utils/ListEx.h"
#include "enemies/Enemy.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "tape/Tape.h"
#include "tape/TapeHooks.h"
#include "props/ObstacleSound.h"

static engine::TypeBuilder<TapeSounds> reg_ = engine::TypeBuilder<TapeSounds>("TapeSounds")
                                                  .Base<engine::Component>()
                                                  .Field("pullSounds", &TapeSounds::pullSounds)
                                                  .Field("throwSounds", &TapeSounds::throwSounds)
                                                  .Field("electricStartSound", &TapeSounds::electricStartSound)
                                                  .Field("electricSounds", &TapeSounds::electricSounds)
                                                  .Field("electricDelayRange", &TapeSounds::electricDelayRange)
                                                  .Field("electricityVolume", &TapeSounds::electricityVolume)
                                                  .Field("maxElectricityTime", &TapeSounds::maxElectricityTime)
                                                  .Field("maxSnapTime", &TapeSounds::maxSnapTime)
                                                  .Field("thisObstacleSound", &TapeSounds::thisObstacleSound);

void TapeSounds::Awake() {
    _audioSource = GetComponent<engine::AudioSource>();
    if (!_audioSource) {
        auto* s = GetSceneObject()->AddComponent<engine::AudioSource>();
        s->PlayOnAwake = false;
        _audioSource = s;
    }
    _tape = GetComponent<Tape>();
    Tape* tape = _tape.Get();
    if (!tape) {
        engine::Log::Error("TapeSounds {0}: no Tape beside it; the strip stays silent", GetName());
        return;
    }
    engine::Ref<TapeSounds> self(this);
    sizeChanged_ = tape->OnSizeChanged.Subscribe([self](float diff) {
        if (self) self->TapeOnSizeChanged(diff);
    });
    thrown_ = tape->OnThrow.Subscribe([self] {
        if (self) self->TapeOnThrow();
    });
    bodyAttached_ = tape->OnBodyAttached.Subscribe([self](const std::vector<TapeBodyRef>& bodies) {
        if (self) self->TapeOnBodyAttached(bodies);
    });
}

void TapeSounds::OnDestroy() {
    sizeChanged_.Disconnect();
    thrown_.Disconnect();
    bodyAttached_.Disconnect();
}

// The clock stands at zero until the first attachment, so neither time limit can run out while the
// strip is still being pulled.
void TapeSounds::Update() {
    if (_hasFirstSnap) _firstSnapTimeElapsed += engine::Time::DeltaTime();
}

// Moves one step up the ladder when the strip grows and one down when it shrinks, then plays that
// step. The index starts at 0, so with four sounds five growing pulls play steps 1, 2, 3, 3, 3,
// and a shrinking one then plays 2.
void TapeSounds::TapeOnSizeChanged(float diff) {
    engine::AudioSource* source = _audioSource.Get();
    // While a pull sound is still playing the change is dropped without moving the step, so the
    // ladder climbs at the pace of its clips and not of the drag frames.
    if (std::abs(diff) <= kPullThreshold || !source || source->IsPlaying()) return;
    if (pullSounds.empty()) return;
    const int32_t top = static_cast<int32_t>(pullSounds.size()) - 1;
    const int32_t step = std::clamp(_lastPullSoundPlayedIndex + (diff > 0.0f ? 1 : -1), 0, top);
    _lastPullSoundPlayedIndex = step;
    if (pullSounds[static_cast<size_t>(step)]) source->PlayOneShot(pullSounds[static_cast<size_t>(step)]);

    Tape* tape = _tape.Get();
    // Step 1 needs at least two pull sounds. _electricStarted keeps a strip that passes step 1
    // again from starting a second loop.
    if (tape && tape->IsElectric && step == 1 && !_electricStarted) {
        for (TapeSounds* other : engine::FindObjectsOfType<TapeSounds>())
            if (other != this && other->ElectricityRunning()) other->StopElectricity();
        StartElectricity();
    }
}

// The child object and its source are made on the first start and kept for reuse. Other strips
// must be silenced before this call, as TapeOnSizeChanged does.
void TapeSounds::StartElectricity() {
    if (!_electricSource) {
        engine::SceneObject* o = engine::App::Current()->CreateObject("Electricity", &GetTransform(), GetSceneObject()->GetScene());
        auto* s = o->AddComponent<engine::AudioSource>();
        s->PlayOnAwake = false;
        _electricSource = s;
    }
    _electricityRoutine = StartRoutine(ElectricityRoutine());
}

// Leaves _electricStarted set, so a strip silenced by a newer one does not take up its crackle
// again.
void TapeSounds::StopElectricity() {
    if (_electricityRoutine.IsRunning()) StopRoutine(_electricityRoutine);
    _electricityRoutine = {};
    // The crackle sounding right now goes too: the new strip's loop is the only one heard.
    if (engine::AudioSource* s = _electricSource.Get()) s->Stop();
}

engine::Routine TapeSounds::ElectricityRoutine() {
    _electricStarted = true;
    if (engine::AudioSource* s = _electricSource.Get(); s && electricStartSound) s->PlayOneShot(electricStartSound, electricityVolume);
    // Leaves the start sound two seconds before the first crackle.
    co_await engine::WaitSeconds(2.0f);
    for (;;) {
        if (engine::AudioSource* s = _electricSource.Get(); s && !electricSounds.empty())
            if (const auto& clip = Utils::ListEx::RandomElement(electricSounds)) s->PlayOneShot(clip, electricityVolume);
        co_await engine::WaitSeconds(electricDelayRange.Random());
        // Checked after the wait, so the loop goes on for as long as nothing has been attached.
        // With a limit of 3, a check at 2.9 s lets one more crackle through and the check after
        // the next wait ends the routine.
        if (_firstSnapTimeElapsed > maxElectricityTime) co_return;
    }
}

void TapeSounds::TapeOnThrow() {
    engine::AudioSource* source = _audioSource.Get();
    if (!source || throwSounds.empty()) return;
    if (const auto& clip = Utils::ListEx::RandomElement(throwSounds)) source->PlayOneShot(clip);
}

// Climbs from the body's object through its parents and returns the nearest voice, so a limb can
// use the one on its character's root. A null object gives null.
ObstacleSound* TapeSounds::FindVoice(engine::SceneObject* obj) {
    for (engine::Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent())
        if (auto* v = t->GetSceneObject()->GetComponent<ObstacleSound>()) return v;
    return nullptr;
}

void TapeSounds::TapeOnBodyAttached(const std::vector<TapeBodyRef>& bodies) {
    // The clock is still zero at the first attachment, so that one passes; later ones count until
    // maxSnapTime has gone by.
    if (_firstSnapTimeElapsed > maxSnapTime) return;
    _hasFirstSnap = true;
    bool killedEnemy = false;
    for (const TapeBodyRef& ref : bodies) {
        TapeRigidbody* body = ref.Get();
        if (!body) continue;
        ObstacleSound* voice = FindVoice(body->GetSceneObject());
        // Bodies without a voice share the strip's own, which may itself be unset; then the
        // contact is silent.
        if (!voice) voice = thisObstacleSound.Get();
        if (voice) voice->SnapTape();
        if (auto* enemy = dynamic_cast<Enemy*>(TapeHooks::GetOwnerEnemy(body)); enemy && enemy->IsKilled()) killedEnemy = true;
    }
    // Tape landing on a dead enemy keeps catching limbs; it would rattle on without end.
    if (killedEnemy) bodyAttached_.Disconnect();
}
