// The unlock screen: an item whose level-by-level unlock reached 100 % is offered for a rewarded
// video (claim) or left (no); either way the game goes on to the next level. Its variant for guns
// won at a gun stage appears in the middle of a level and only hides itself when decided.
#pragma once
#include <memory>

#include "ads/HyperRewarded.h"
#include "ads/Rewarded.h"
#include "economy/controllers/ShopController.h"
#include "economy/models/ItemModel.h"
#include "economy/models/ItemType.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "screens/HyperView.h"
#include "screens/IOfferAnalytics.h"
#include "stages/IGunUnlockView.h"

namespace Views::GameEnd {

class UnlockView : public HyperView {
public:
    // ---- authored ----
    Models::ItemType UnlockType = Models::ItemType::Tape;
    engine::Ref<engine::Image> UnlockImage;
    engine::Ref<engine::Button> ClaimButton, NoButton;

    virtual void InstanceOnRewardedShownEvent(bool shown);
    virtual void onDecisionMade(bool rewarded, bool shownInterstitial);

    void OnClaimButton();
    void OnNoButton();
    std::shared_ptr<Models::ItemModel> Current() const { return current; }

    void Start() override;

protected:
    void OnShow() override;
    void OnHide() override;
    void Suggest();
    int32_t Level() const { return GameModel ? GameModel->Level : 0; }

    // ---- found at start ----
    std::shared_ptr<Models::ItemModel> current;  // on offer
    engine::Ref<Kernel::Advertising::Rewarded> rewarded;
    engine::Ref<Kernel::Advertising::HyperRewarded> hyperRewarded;
    Views::IOfferAnalytics* analytics = nullptr;
    engine::Ref<Controllers::GameController> gameController;
    engine::Ref<Controllers::ShopController> shopController;

    engine::ScopedConnection rewardedConn_;

private:
    void OnStateChanged();
    engine::ScopedConnection stateConn_, claimConn_, noConn_;
};

class GunUnlockView : public UnlockView, public IGunUnlockView {
public:
    bool isRewarded = false;
    std::shared_ptr<Models::ItemModel> unlock;  // set by whoever shows the screen

    void InstanceOnRewardedShownEvent(bool shown) override;
    void onDecisionMade(bool rewarded, bool shownInterstitial) override;

    void SetUnlock(std::shared_ptr<Models::ItemModel> item) override { unlock = std::move(item); }
    void ShowView() override { Show(); }
    bool IsVisible() const override { return HyperView::IsVisible(); }
    bool IsRewarded() const override { return isRewarded; }

protected:
    void OnShow() override;
};

}  // namespace Views::GameEnd
