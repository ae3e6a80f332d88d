// The lose screen: names the failed level and offers a revive for a rewarded video (which skips
// the level) or a replay of it.
#pragma once
#include "ads/HyperRewarded.h"
#include "ads/Rewarded.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screens/HyperView.h"
#include "screens/IOfferAnalytics.h"

namespace Views::GameEnd {

class LoseView : public HyperView {
public:
    // ---- authored ----
    engine::Ref<engine::Text> LevelText;
    engine::Ref<engine::Button> ReviveButton, NoButton;

    // ---- found at start ----
    Views::IOfferAnalytics* analytics = nullptr;
    engine::Ref<Kernel::Advertising::Rewarded> rewarded;
    engine::Ref<Kernel::Advertising::HyperRewarded> hyperRewarded;

    void OnReviveButton();
    void OnNoButton();

    void Start() override;

protected:
    void OnShow() override;
    void OnHide() override;

private:
    void OnStateChanged();
    void OnReviveRewarded(bool shown);
    engine::ScopedConnection stateConn_, rewardedConn_, reviveConn_, noConn_;
};

}  // namespace Views::GameEnd
