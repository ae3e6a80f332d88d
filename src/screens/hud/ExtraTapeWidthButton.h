// The wide-tape offer on the start screen of some levels: a wiggling button that, for a rewarded
// video, makes every strip of the coming level thicker. Once earned it shows a check mark and
// stops wiggling; it hides when the level begins.
#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Image;
}  // namespace engine
namespace Controllers {
class GameController;
}
namespace Kernel::Advertising {
class HyperRewarded;
class Rewarded;
}  // namespace Kernel::Advertising
namespace Views {
class IOfferAnalytics;
}

namespace Views {

class ExtraTapeWidthButton : public engine::Component {
public:
    static constexpr const char* kReason = "Double Tape Width";

    // ---- authored ----
    float rotationRate = 0.1f;  // seconds per radian of the wiggle's sine
    float rotationAmp = 10.0f;  // degrees per second of wiggle time left
    float interval = 2.0f;      // rest between two wiggles
    engine::Ref<engine::SceneObject> view;
    engine::Ref<engine::Image> img;  // carries the button and its press bump
    engine::Ref<engine::SceneObject> imgRv, imgChecked, fx;

    // Replaced from the tuning values when created.
    int32_t minLevel = 6;
    int32_t freq = 2;

    void TryShow();
    void Show();
    void Hide();
    void Clicked();
    bool TakeReward();
    bool UserRewarded() const { return _userRewarded; }
    bool Shown() const;
    // Whether the offer belongs to `level` under these settings.
    static bool OfferedOn(int32_t level, int32_t minLevel, int32_t freq);

    void Awake() override;
    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void OnRewarded(bool shown);
    void SetBump(bool on);

    engine::Ref<Controllers::GameController> _game;
    engine::Ref<Kernel::Advertising::Rewarded> _rewarded;
    engine::Ref<Kernel::Advertising::HyperRewarded> _hyperRewarded;
    IOfferAnalytics* _analytics = nullptr;
    bool _userRewarded = false;
    bool offerOpen_ = false;  // shown since the last hide
    float _timeLeft = 0.0f;
    float _acc = 0.0f;
    engine::ScopedConnection stateConn_, clickConn_, rewardedConn_;
};

}  // namespace Views
