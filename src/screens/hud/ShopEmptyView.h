// What the start screen's shop button opens until the shop itself is built: a panel that says the
// shop is on its way and a button back to the start screen, so the shop state is never a dead end.
#pragma once
#include "engine/ui/Button.h"
#include "screens/HyperView.h"

namespace Views {

class ShopEmptyView : public HyperView {
public:
    engine::Ref<engine::Button> CloseButton;

    void Close();
    void Start() override;

private:
    void OnStateChanged();
    engine::ScopedConnection stateConn_, closeConn_;
};

}  // namespace Views
