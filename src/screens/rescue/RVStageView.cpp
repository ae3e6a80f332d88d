/*
 * Ties a rescue stop to a rewarded video. Show(stage) stores the stop, OnShow restarts the
 * countdown and the glow, Update animates them, and the two buttons settle the offer. Refusing
 * answers the stop at once; helping subscribes to the video's result and leaves the answer to
 * InstanceOnRewardedShownEvent. The stored stop is the one that gets answered, a live result
 * subscription means a video is still awaited, and hideTime lets Processing stay true for a second
 * after a hide.
 */
#include "screens/rescue/RVStageView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/HyperRewarded.h"
#include "ads/Rewarded.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/IOfferAnalytics.h"
#include "stages/StageRV.h"

namespace Views {

static engine::TypeBuilder<RVStageView> g_rvStageViewType = engine::TypeBuilder<RVStageView>("RVStageView")
                                                                .Base<HyperView>()
                                                                .Field("SkipTime", &RVStageView::SkipTime)
                                                                .Field("TextCounter", &RVStageView::TextCounter)
                                                                .Field("TextPulseEasing", &RVStageView::TextPulseEasing)
                                                                .Field("Glow", &RVStageView::Glow)
                                                                .Field("GlowPulseFrequency", &RVStageView::GlowPulseFrequency)
                                                                .Field("GlowRiseTime", &RVStageView::GlowRiseTime)
                                                                .Field("HelpButton", &RVStageView::HelpButton)
                                                                .Field("IgnoreButton", &RVStageView::IgnoreButton);

float RVStageView::Now() { return static_cast<float>(engine::Time::TimeSinceLevelLoad()); }

void RVStageView::Awake() {
    HyperView::Awake();
    analytics = FindOfferAnalytics();
    if (GameModel) stateConn_ = GameModel->StateChangedEvent.Subscribe([this] {
        // The level ended or is being left under the offer: it goes with it, unanswered.
        if (_isActive && GameModel->State != Models::GameState::Game) {
            // The stop is cleared before Hide because OnHide stamps hideTime only while a stop is
            // held; this way no one-second hold follows.
            targetStageRV.Reset();
            rewardedConn_.Disconnect();
            Hide();
        }
    });
}

void RVStageView::Start() {
    started_ = true;
    if (HelpButton) helpConn_ = HelpButton->onClick.Subscribe([this] { OnButtonHelpClicked(); });
    if (IgnoreButton) ignoreConn_ = IgnoreButton->onClick.Subscribe([this] { OnButtonIgnoreClicked(); });
    btnShowClicked = false;
    if (TextCounter) {
        initialTextScale = TextCounter->GetTransform().LocalScale();
        // Each second's pulse starts at 1.5 times the initial size and eases back to it.
        maxTextScale = initialTextScale * 1.5f;
    }
    if (Glow) glowMaxAlpha = Glow->Color.a;
}

// Null when no stop is held or the held component is not a StageRV, so callers test the result.
StageRV* RVStageView::TargetStage() const { return dynamic_cast<StageRV*>(targetStageRV.Get()); }

bool RVStageView::Processing() const {
    if (IsVisible()) return true;
    // Seconds count from the level's load: a hide from an earlier level lies in the future.
    const float since = Now() - hideTime;
    // A hide at 12.0 keeps this true until 13.0. After a reload the clock may read 0.5, which
    // gives -11.5 and fails the lower bound. The value -999 gives a large difference and so means
    // no recent hide.
    return since >= 0.0f && since < 1.0f;
}

void RVStageView::Show(StageRV* stage) {
    // Stored before the view opens, since the buttons answer whichever stop is held.
    targetStageRV = engine::Ref<engine::Component>(stage);
    Show();
}

void RVStageView::OnShow() {
    // The view can be shown before Start has read the glow's full alpha. Once Update animates that
    // alpha, the image no longer tells its full value, hence the started_ test.
    if (!started_ && Glow) glowMaxAlpha = Glow->Color.a;
    showTime = Now();
    btnShowClicked = false;
    if (SkipTime <= 0) {
        engine::Log::Error("RVStageView: SkipTime {0} is not a positive number of seconds; counting {1}", SkipTime, kDefaultSkipTime);
        // The field itself is replaced, so later shows count the default too.
        SkipTime = kDefaultSkipTime;
    }
    TimeLeft = static_cast<float>(SkipTime);
    if (TextCounter) TextCounter->SetText(std::to_string(SkipTime));
    SetGlowActive(true);
    if (analytics) analytics->RewardedSuggested(kPlacement, GameModel ? GameModel->Level : 0);
}

void RVStageView::OnHide() {
    if (targetStageRV) hideTime = Now();
}

void RVStageView::SetGlowActive(bool on) {
    if (Glow) Glow->GetSceneObject()->SetActive(on);
}

void RVStageView::Update() {
    if (!IsVisible()) return;
    const float dt = engine::Time::DeltaTime();
    TimeLeft = std::max(0.0f, TimeLeft - dt);
    if (TextCounter) {
        // Rounding up shows 5 with 4.2 seconds left, and 0 only once the time has run out.
        const std::string shown = std::to_string(static_cast<int>(std::ceil(TimeLeft)));
        if (TextCounter->GetText() != shown) TextCounter->SetText(shown);
        // The ease input climbs from 0 to 1 within each second: with 4.25 left it is 1 - 0.25 =
        // 0.75. The clamp cuts off the overshoot of an ease such as OutBack, so the text never
        // gets smaller than its initial size.
        const float e = std::clamp(engine::Ease::Evaluate(TextPulseEasing, 1.0f - std::fmod(TimeLeft, 1.0f)), 0.0f, 1.0f);
        TextCounter->GetTransform().SetLocalScale(maxTextScale + (initialTextScale - maxTextScale) * e);
    }
    if (Glow) {
        const float now = Now();
        // Fades the pulse in over GlowRiseTime seconds from the show; a time of zero or less skips
        // the fade and the division.
        const float rise = GlowRiseTime > 0.0f ? std::clamp((now - showTime) / GlowRiseTime, 0.0f, 1.0f) : 1.0f;
        // The sine is moved from -1..1 to 0..1, so with a full alpha of 0.8 and a rise of 0.5 the
        // glow swings between 0 and 0.4.
        Glow->SetAlpha(glowMaxAlpha * (std::sin(now * GlowPulseFrequency) + 1.0f) * 0.5f * rise);
    }
}

void RVStageView::OnButtonIgnoreClicked() {
    HyperView::Click();
    // A help press that found no video leaves its listener: a late video must not help now.
    rewardedConn_.Disconnect();
    if (StageRV* stage = TargetStage()) stage->PlayerRefusedToHelp();
    SetGlowActive(false);
    // The stop is still held here, so OnHide stamps the time and Processing holds for one more
    // second.
    Hide();
}

void RVStageView::OnButtonHelpClicked() {
    HyperView::Click();
    // The flag alone stays set after a result has come, so the live subscription is what shows
    // that the first request is unanswered. The stop already heard OnBeginWatchingRV and must not
    // hear it twice.
    if (btnShowClicked && rewardedConn_.Connected()) {
        // No video was ready at the first press: ask again, still waiting with the same listener.
        if (auto* hyper = engine::FindObjectOfType<Kernel::Advertising::HyperRewarded>(true)) hyper->ShowRewarded(kPlacement);
        return;
    }
    btnShowClicked = true;
    auto* hyper = engine::FindObjectOfType<Kernel::Advertising::HyperRewarded>(true);
    rewarded = engine::FindObjectOfType<Kernel::Advertising::Rewarded>(true);
    StageRV* stage = TargetStage();
    // Told before the services are checked, so that the refusal below also ends in the matching
    // OnCompleteWatchingRV.
    if (stage) stage->OnBeginWatchingRV();
    if (!hyper || !rewarded) {
        engine::Log::Error("RVStageView: no rewarded video service in the loaded scenes; the rescue is refused");
        InstanceOnRewardedShownEvent(false);
        return;
    }
    // Subscribed before the request, so a result raised during the ShowRewarded call is not
    // missed.
    rewardedConn_ = rewarded->RewardedShownEvent.Subscribe([this](bool shown) { InstanceOnRewardedShownEvent(shown); });
    hyper->ShowRewarded(kPlacement);
    SetGlowActive(false);
}

void RVStageView::InstanceOnRewardedShownEvent(bool shown) {
    rewardedConn_.Disconnect();
    StageRV* stage = TargetStage();
    Hide();
    // The stop was left (the level ended or was unloaded) while the video played: nothing to do.
    if (!stage || stage->IsComplete()) return;
    if (shown) {
        stage->PlayerAgreedToHelp();
        // Wipes the time stamped by the hide, so an accepted rescue is not followed by the
        // one-second hold that a refusal gets.
        hideTime = -999.0f;
    } else {
        stage->PlayerRefusedToHelp();
    }
    stage->OnCompleteWatchingRV();
}

}  // namespace Views
