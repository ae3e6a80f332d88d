// The rescue offer: shown when the player reaches a rescue stop, it counts seconds down, pulses
// the help button's glow and asks whether to save the people there for a rewarded video. Help
// plays the video (the stop's machines hold still meanwhile); refuse lets the player walk on.
// While it shows, and for a second after a refusal, the level takes no tape input.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "play/LevelController.h"
#include "screens/HyperView.h"
#include "stages/IRVOfferView.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
namespace Kernel::Advertising {
class HyperRewarded;
class Rewarded;
}  // namespace Kernel::Advertising
namespace Views {
class IOfferAnalytics;
}
class StageRV;

namespace Views {

class RVStageView : public HyperView, public IRVStageView, public IRVOfferView {
public:
    static constexpr int32_t kDefaultSkipTime = 5;
    static constexpr const char* kPlacement = "Rv Stage";

    // ---- authored ----
    int32_t SkipTime = kDefaultSkipTime;
    engine::Ref<engine::Text> TextCounter;
    engine::EaseType TextPulseEasing = engine::EaseType::OutBack;
    engine::Ref<engine::Image> Glow;
    float GlowPulseFrequency = 5.0f;
    float GlowRiseTime = 5.0f;
    engine::Ref<engine::Button> HelpButton, IgnoreButton;

    float TimeLeft = 0.0f;

    bool Processing() const override;
    void Show(StageRV* stage) override;
    void Show() override { HyperView::Show(); }
    void OnButtonIgnoreClicked();
    void OnButtonHelpClicked();
    bool BtnShowClicked() const { return btnShowClicked; }
    StageRV* TargetStage() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    bool WantsUpdate() const override { return true; }

protected:
    void OnShow() override;
    void OnHide() override;

private:
    void InstanceOnRewardedShownEvent(bool shown);
    void SetGlowActive(bool on);
    static float Now();

    engine::Ref<Kernel::Advertising::Rewarded> rewarded;
    glm::vec3 initialTextScale{1.0f}, maxTextScale{1.5f};
    engine::Ref<engine::Component> targetStageRV;  // a StageRV
    bool btnShowClicked = false;
    float hideTime = -999.0f, showTime = -999.0f;
    float glowMaxAlpha = 1.0f;
    bool started_ = false;
    Views::IOfferAnalytics* analytics = nullptr;
    engine::ScopedConnection rewardedConn_, helpConn_, ignoreConn_, stateConn_;
};

}  // namespace Views
