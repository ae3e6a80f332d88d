// The rescue offer screen as a rescue stop sees it: shown for the stop when the player arrives.
// The offer screen implements it.
#pragma once

class StageRV;

class IRVOfferView {
public:
    virtual ~IRVOfferView() = default;
    virtual void Show(StageRV* stage) = 0;
};
