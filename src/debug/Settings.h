// The player's settings panel, opened from the start screen: a sound switch, a vibration switch
// and the privacy-policy and user-agreement pages. Sound is the volume of the whole output (1 or
// 0), saved in the game model with the vibration choice, so both hold across restarts.
#pragma once
#include <string>

#include "debug/Settings_Slider.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/render/Texture.h"
#include "screens/HyperView.h"

namespace Views {

class Settings : public engine::Component {
public:
    // ---- authored ----
    engine::Ref<engine::SceneObject> ViewPanel;
    engine::Ref<engine::SceneObject> OpenButton;
    engine::Ref<engine::Button> CloseButton;
    engine::Ref<Settings_Slider> SoundSlider;
    engine::Ref<Settings_Slider> VibrateSlider;
    engine::Ref<engine::Button> privateProtocolButton;
    engine::Ref<engine::Button> userProtocolButton;
    // The pages' addresses (configuration of the release, not of the code).
    std::string PrivacyPolicyUrl;
    std::string UserAgreementUrl;
    float ShowDuration = 0.3f;  // the panel's pop animation, played backwards to close

    void Start() override;
    void OnDestroy() override;

    void OnShow_Clicked();
    void OnHide_Clicked();
    void Show();
    void Hide();
    void OnSoundClicked();
    void OnVibrateClicked();
    void OnPrivateProtocal_Clicked();
    void OnUserProtocal_Clicked();
    bool PanelShown() const { return ViewPanel && ViewPanel->ActiveSelf(); }

    // Output volume from the saved choice: 1 with sound on, 0 with it off.
    static void UpdateVolume(const Models::GameModel& model);

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void OnStateChanged();
    void PlayShow(bool forward);
    void HideNow();
    Models::GameModel* Model() const;

    engine::Ref<Controllers::GameController> _gameController;
    engine::ScopedConnection stateConn_, openConn_, closeConn_, privacyConn_, userConn_;
    engine::RoutineHandle hideRoutine_;
    engine::Tween showTween_;
};

// The start screen's own sound toggle (removed when the tuning values mute it away).
class SoundButtonView : public HyperView {
public:
    engine::Ref<engine::Image> image;
    std::shared_ptr<engine::Texture> on;
    std::shared_ptr<engine::Texture> off;
    engine::Ref<engine::Button> Button;  // null: this object's

    void Awake() override;
    void OnButtonClicked();
    void UpdateView();

private:
    void OnStateChanged();
    engine::ScopedConnection stateConn_, clickConn_;
};

}  // namespace Views
