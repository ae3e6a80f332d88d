// The victory screen: counts up the coins the level paid, flies them to the coin counter, offers
// to multiply them for a rewarded video, and advances the level-by-level unlock of the next item,
// handing over to the unlock screen when this win completes it.
#pragma once
#include <array>
#include <string_view>
#include <cstdint>
#include <memory>
#include <string>

#include "ads/HyperRewarded.h"
#include "ads/Rewarded.h"
#include "core/models/GlobalsModel.h"
#include "economy/controllers/ShopController.h"
#include "economy/models/ItemModel.h"
#include "economy/models/ItemType.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/HyperView.h"
#include "screens/IOfferAnalytics.h"

class CoinCounterView;

namespace Views::GameEnd {

class VictoryView : public HyperView {
public:
    // ---- authored ----
    engine::Ref<Controllers::ShopController> ShopController;  // null: found at start
    std::shared_ptr<Models::GlobalsModel> Globals;           // null: the game controller's
    Models::ItemType UnlockType = Models::ItemType::Tape;
    engine::Ref<engine::Text> LevelText, MulText, LevelMoneyText;
    engine::Ref<engine::CanvasGroup> UnlockContainer;
    engine::Ref<engine::SceneObject> UnlockFx;
    engine::Ref<engine::Text> UnlockText;
    engine::Ref<engine::Image> EmptyImage, UnlockImage;
    engine::Ref<engine::Button> ClaimButton, ExtraButton, NoButton;

    // ---- found at start ----
    engine::Ref<Kernel::Advertising::Rewarded> rewarded;
    engine::Ref<Kernel::Advertising::HyperRewarded> hyperRewarded;
    engine::Ref<Controllers::GameController> gameController;
    Views::IOfferAnalytics* analytics = nullptr;

    // ---- run time ----
    std::shared_ptr<Models::ItemModel> current;  // completes its unlock on this win

    static std::string FormatMoney(float value);
    using MoneyBuffer = std::array<char, 64>;
    static std::string_view FormatMoney(float value, MoneyBuffer& buf);

    void OnExtraButton();
    void OnClaimButton();
    void OnNoButton();

    void Start() override;

protected:
    void OnShow() override;
    void OnHide() override;

private:
    engine::Routine Victory();
    void OnStateChanged();
    void OnExtraRewarded(bool shown);
    const Models::GlobalsModel* GlobalsOrDefault() const;
    CoinCounterView* Counter() const;

    engine::RoutineHandle routine_;
    engine::ScopedConnection stateConn_, rewardedConn_, claimConn_, extraConn_, noConn_;
};

}  // namespace Views::GameEnd
