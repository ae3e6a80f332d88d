// The screen that presents a gun won at a gun stage (with its rewarded-video offer). A gun stage
// hands it the gun, shows it, waits while it is up and asks whether the player took the reward.
#pragma once
#include <memory>

namespace Models {
class ItemModel;
}

class IGunUnlockView {
public:
    virtual ~IGunUnlockView() = default;
    virtual void SetUnlock(std::shared_ptr<Models::ItemModel> item) = 0;
    virtual void ShowView() = 0;
    virtual bool IsVisible() const = 0;
    // The player watched the video for the gun.
    virtual bool IsRewarded() const = 0;
};
