// The shop screen: open while the game is in the shop state, with the tape and gun tabs and the
// way back to the start screen. Opening it puts out the new-item badge.
#pragma once
#include "economy/controllers/ShopController.h"
#include "engine/ui/Button.h"
#include "screens/HyperView.h"

namespace Views::Shop {

class ShopView : public HyperView {
public:
    // ---- found when created ----
    engine::Ref<Controllers::ShopController> shop;

    // ---- authored ----
    engine::Ref<engine::Button> CloseButton;

    void Start() override;
    void OnClose_Clicked();

protected:
    void OnShow() override;

private:
    void OnStateChanged();
    engine::ScopedConnection stateConn_, closeConn_;
};

}  // namespace Views::Shop
