// What the game flow needs from the advertising stack: the ad controller's interstitial
// availability and its "interstitial finished" event, the game-facing request to show one, and the
// mediation layer's bottom banner. The ad components implement these; the game controller finds
// them among the loaded scenes, and with none present nothing is available and a request ends at
// once.
#pragma once
#include <string>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Kernel {

// The ad controller (cool-down, suppression switch, result events).
class IAdController {
public:
    virtual ~IAdController() = default;
    virtual bool IsInterstitialAvailable() = 0;
    // Raised when an interstitial request is finished: shown and closed, or skipped.
    virtual engine::Event<>& InterstitialShownEvent() = 0;
};

// The game-facing ad entry that asks for an interstitial.
class IAdEntry {
public:
    virtual ~IAdEntry() = default;
    virtual void ShowInterstitial() = 0;
};

// The mediation layer's banner operations.
class IBannerMediation {
public:
    virtual ~IBannerMediation() = default;
    virtual void LoadBottomBanner(const std::string& placement) = 0;
    virtual void ShowBanner(const std::string& placement) = 0;
    virtual void HideBanner(const std::string& placement) = 0;
};

// The first live component of the loaded scenes that implements I, or null.
template <class I>
engine::Component* FindImplementer() {
    engine::App* app = engine::App::Current();
    if (!app) return nullptr;
    I* found = app->FindObjectOfType<I>();
    return found ? dynamic_cast<engine::Component*>(found) : nullptr;
}

}  // namespace Kernel
