/*
 * Drives a rescue stop from the offer to the victims' thanks. Awake holds the enemies back and
 * gathers victims and listeners; OnBeginTrigger shows the offer, whose answer arrives through
 * PlayerAgreedToHelp or PlayerRefusedToHelp and is kept in agreedToHelp. OnCompleteWatchingRV
 * reads that flag to start the fight, and OnComplete reads it to choose between finishing at once
 * and waiting for the victims. In the waiting case pendingComplete is set and Update finishes the
 * stop once the victims are done.
 */
#include "stages/StageRV.h"

#include "core/controllers/GameController.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "play/InputManager.h"
#include "enemies/Enemy.h"
#include "stages/IRVOfferView.h"
#include "stages/IRVStageChangeListener.h"
#include "stages/IRescueAnalytics.h"
#include "stages/Victim.h"

static engine::TypeBuilder<StageRV> reg_ =
    engine::TypeBuilder<StageRV>("StageRV").Base<Stage>().Field("AttentionBubbles", &StageRV::AttentionBubbles);

namespace {
float Now() { return static_cast<float>(engine::Time::TimeSinceLevelLoad()); }

IRVOfferView* FindOfferView() {
    for (engine::Component* c : engine::App::Current()->AllComponents(true))
        if (auto* v = dynamic_cast<IRVOfferView*>(c)) return v;
    return nullptr;
}
}  // namespace

void StageRV::Awake() {
    Stage::Awake();
    for (const auto& e : enemies)
        if (e) e->HoldAnger();
    for (Victim* v : GetComponentsInChildren<Victim>()) victims.emplace_back(v);
    // Victims land in this list too, since they implement the listener interface; that is how they
    // hear of the offer, the answer and the completion.
    for (engine::Component* c : GetComponentsInChildren<engine::Component>())
        if (dynamic_cast<IRVStageChangeListener*>(c)) rvStageChangeListener.emplace_back(c);
    gameController = engine::FindObjectOfType<Controllers::GameController>();
    SetAttentionBubbleActive(false);
}

void StageRV::ReleaseEnemies() {
    for (const auto& e : enemies)
        if (e) e->ReleaseAnger();
}

void StageRV::StandEnemiesDown() {
    for (const auto& e : enemies)
        if (e) e->StandDown();
}

template <class Fn> void StageRV::ForEachListener(Fn&& fn) {
    // Each handle is checked again on every call, so a listener destroyed since Awake is skipped.
    for (const auto& c : rvStageChangeListener)
        if (auto* l = dynamic_cast<IRVStageChangeListener*>(c.Get())) fn(*l);
}

int32_t StageRV::CurrentLevel() const {
    if (gameController && gameController->gameModel) return gameController->GameModel().Level;
    return 0;
}

void StageRV::SetAttentionBubbleActive(bool value) {
    // Only showing restarts the clock; Update measures from it how long the hints have been up.
    if (value) attentionBubblesShowTime = Now();
    for (const auto& b : AttentionBubbles)
        if (b) b->SetActive(value);
}

void StageRV::OnBeginTrigger() {
    if (victims.empty()) {
        // Nobody to rescue: no offer for nothing; the stop is passed as one already won.
        engine::Log::Error("StageRV {0}: no victim below the rescue stage; it completes at once", GetName());
        // agreedToHelp is still false here, so OnComplete goes straight to the base completion
        // instead of waiting for victims.
        Begin();
        StandEnemiesDown();
        OnComplete();
        return;
    }
    Begin();
    // The stop may already be complete once Begin returns; then neither the offer nor the
    // listeners' entry reaction is wanted.
    if (isComplete) return;
    IRVOfferView* view = FindOfferView();
    if (view) view->Show(this);
    ForEachListener([this](IRVStageChangeListener& l) { l.OnEnterStage(this); });
    if (!view) {
        // Nobody can answer the offer: taken as a refusal, so the player is not stuck here.
        engine::Log::Error("StageRV {0}: no rescue offer screen in the loaded scenes; the rescue is refused", GetName());
        PlayerRefusedToHelp();
        OnCompleteWatchingRV();
    }
}

void StageRV::PlayerAgreedToHelp() {
    agreedToHelp = true;
    ForEachListener([this](IRVStageChangeListener& l) { l.OnPlayerAgreedToHelp(this); });
}

void StageRV::PlayerRefusedToHelp() {
    // Must be cleared before OnComplete below, which would otherwise only mark the completion as
    // pending.
    agreedToHelp = false;
    // The player walks on past this stop: nobody of it may still come for him, not even one a
    // strip angered on the walk here.
    StandEnemiesDown();
    ForEachListener([this](IRVStageChangeListener& l) { l.OnPlayerRefusedToHelp(this); });
    OnComplete();
}

void StageRV::OnBeginWatchingRV() {
    ForEachListener([](IRVStageChangeListener& l) { l.OnBeginWatchingRV(); });
}

void StageRV::OnCompleteWatchingRV() {
    active = true;
    ForEachListener([](IRVStageChangeListener& l) { l.OnCompleteWatchingRV(); });
    if (agreedToHelp) {
        // The fight starts now, with the player free to throw: those bound on the walk here, and
        // their mates, come running only now.
        ReleaseEnemies();
        SetAttentionBubbleActive(true);
        if (IRescueAnalytics* a = IRescueAnalytics::Find()) a->LevelStartedRv(CurrentLevel());
    }
}

// After an agreed rescue the first call only sets pendingComplete and tells the listeners, which
// starts the victims' thanks; the base completion is left to Update. After a refusal, or when
// already pending, the base completes at once. Listeners are told in both cases, so they must cope
// with more than one call.
void StageRV::OnComplete() {
    if (!agreedToHelp || pendingComplete) {
        Stage::OnComplete();
    } else {
        pendingComplete = true;
        if (IRescueAnalytics* a = IRescueAnalytics::Find()) a->LevelCompletedRv(CurrentLevel());
    }
    ForEachListener([this](IRVStageChangeListener& l) { l.OnStageComplete(this); });
}

// Adds the victims to the base condition. A destroyed victim counts as done, so it cannot hold the
// stop open.
bool StageRV::CheckComplete() const {
    if (!Stage::CheckComplete()) return false;
    for (const auto& v : victims)
        if (v && !v->AllDone()) return false;
    return true;
}

// The base look point wins; the victims' centroid is used only when the base has none. With no
// living victim there is no point at all, and GetCentroid is never given an empty list.
std::optional<glm::vec3> StageRV::GetLookPoint() const {
    if (auto p = Stage::GetLookPoint()) return p;
    std::vector<glm::vec3> at;
    for (const auto& v : victims)
        if (v) at.push_back(v->GetTransform().Position());
    if (at.empty()) return std::nullopt;
    return GetCentroid(at);
}

void StageRV::OnFail() {
    if (IRescueAnalytics* a = IRescueAnalytics::Find()) a->LevelFailedRv(CurrentLevel());
}

void StageRV::Update() {
    if (!isComplete && pendingComplete) {
        bool allDone = true;
        for (const auto& v : victims)
            if (v && !v->AllDone()) allDone = false;
        // Calls the base version by name: going through the override would tell the listeners once
        // more.
        if (allDone) Stage::OnComplete();
    }
    // Hints shown at 10 s ignore releases until 11 s have passed; the first release after that
    // hides them.
    if (Now() - attentionBubblesShowTime > 1.0f && active && InputManager::Provider && InputManager::Provider->GetMouseButtonUp(0)) {
        for (const auto& b : AttentionBubbles)
            if (b && b->ActiveSelf()) {
                SetAttentionBubbleActive(false);
                // One visible hint is enough to decide, as the call above has switched off the
                // whole list.
                break;
            }
    }
}
