// What the player sees while the local test ad network "plays" a video or an interstitial: a
// full-screen overlay above every screen with a moving picture, the seconds left and a button that
// skips the rewarded video (no reward) or closes the interstitial. It swallows every press, as a
// real ad would, and goes away when the network reports the ad closed.
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Kernel::Advertising {

class LocalAdMediation;

class LocalAdScreen : public engine::Component {
public:
    // Opens the overlay for an ad of `seconds`; null when there is no UI to draw it on (headless
    // tools and tests without one). Main thread.
    static LocalAdScreen* Open(const std::shared_ptr<LocalAdMediation>& network, bool rewarded, float seconds);
    // The overlay now open, if any.
    static LocalAdScreen* Current();

    engine::Ref<engine::Button> SkipButton;
    engine::Ref<engine::Text> Countdown;
    engine::Ref<engine::Image> Picture;

    bool Rewarded() const { return rewarded_; }
    float SecondsLeft() const { return left_; }
    void Close();

    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void Build();
    void Skip();
    std::weak_ptr<LocalAdMediation> network_;
    bool rewarded_ = false;
    float length_ = 0.0f;
    float left_ = 0.0f;
    float shown_ = 0.0f;
    engine::ScopedConnection clickConn_, rewardedClosedConn_, interstitialClosedConn_;
};

}  // namespace Kernel::Advertising
