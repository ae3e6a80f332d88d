/*
 * Runs the settings panel and the separate sound button, which share one game model. Clicks change
 * the model first and then push its sound choice to the audio output, while the model's state
 * event shows the entry points on the start menu and hides them elsewhere. The panel opens with a
 * scale tween; closing shrinks it again and switches it off by a delayed call. Both the tween and
 * that call are held in members so that a newer request can cancel them.
 */
#include "debug/Settings.h"

#include "core/kernel/DVR.h"
#include "debug/WebPage.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

namespace Views {

namespace {
constexpr float kClosedScale = 0.6f;
}

void Settings::UpdateVolume(const Models::GameModel& model) { engine::AudioSystem::SetMasterVolume(model.SoundEnabled ? 1.0f : 0.0f); }

// Null when no controller was found or it holds no model; callers check for that.
Models::GameModel* Settings::Model() const { return _gameController && _gameController->gameModel ? _gameController->gameModel.get() : nullptr; }

void Settings::Start() {
    // Closes the panel at once, before the early return below, so it starts hidden even without a
    // model.
    HideNow();
    if (auto* gc = engine::FindObjectOfType<Controllers::GameController>(true)) _gameController = gc;
    Models::GameModel* model = Model();
    if (model) stateConn_ = model->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
    if (OpenButton) {
        if (auto* b = OpenButton->GetComponent<engine::Button>()) openConn_ = b->onClick.Subscribe([this] { OnShow_Clicked(); });
    }
    if (CloseButton) closeConn_ = CloseButton->onClick.Subscribe([this] { OnHide_Clicked(); });
    if (privateProtocolButton) privacyConn_ = privateProtocolButton->onClick.Subscribe([this] { OnPrivateProtocal_Clicked(); });
    if (userProtocolButton) userConn_ = userProtocolButton->onClick.Subscribe([this] { OnUserProtocal_Clicked(); });
    // Without a model the buttons are still connected, but the switches get no callback and the
    // volume is left as it was.
    if (!model) return;
    if (SoundSlider) SoundSlider->Init([this] { OnSoundClicked(); }, model->SoundEnabled);
    if (VibrateSlider) VibrateSlider->Init([this] { OnVibrateClicked(); }, model->VibrationEnabled);
    UpdateVolume(*model);
    // Applies the present state now, without waiting for a first change.
    OnStateChanged();
}

void Settings::OnDestroy() { showTween_.Kill(); }

void Settings::OnStateChanged() {
    Models::GameModel* model = Model();
    if (!model) return;
    bool menu = model->State == Models::GameState::StartMenu;
    if (OpenButton) OpenButton->SetActive(menu);
    if (!menu) HideNow();
}

void Settings::OnShow_Clicked() {
    HyperView::Click();
    Show();
}

void Settings::OnHide_Clicked() {
    HyperView::Click();
    Hide();
}

// Acts as a toggle: an active panel is closed instead. The panel stays active until HideNow runs,
// so a call during the closing animation starts the close again.
void Settings::Show() {
    if (!ViewPanel) return;
    if (PanelShown()) {
        Hide();
        return;
    }
    if (hideRoutine_.IsRunning()) StopRoutine(hideRoutine_);
    ViewPanel->SetActive(true);
    PlayShow(true);
}

void Settings::Hide() {
    if (!ViewPanel) return;
    PlayShow(false);
    // The earlier delayed call is stopped first, or it would cut a restarted close short. With the
    // default ShowDuration of 0.3 the shrink takes 0.27, so it has ended when HideNow switches the
    // panel off.
    if (hideRoutine_.IsRunning()) StopRoutine(hideRoutine_);
    hideRoutine_ = Invoke([this] { HideNow(); }, ShowDuration, true);
}

void Settings::HideNow() {
    // Killing the tween may leave the panel at any scale; the next opening sets the start scale
    // itself.
    showTween_.Kill();
    if (hideRoutine_.IsRunning()) StopRoutine(hideRoutine_);
    hideRoutine_ = {};
    if (ViewPanel) ViewPanel->SetActive(false);
}

void Settings::PlayShow(bool forward) {
    if (!ViewPanel) return;
    engine::Transform* t = &ViewPanel->GetTransform();
    showTween_.Kill();
    // Opening starts from 0.6 each time, while closing starts from the present scale, so a
    // half-open panel shrinks without a jump.
    if (forward) t->SetLocalScale(glm::vec3(kClosedScale));
    glm::vec3 end(forward ? 1.0f : kClosedScale);
    showTween_ = engine::TweenManager::Instance()
                     .To<glm::vec3>([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); }, end, ShowDuration * 0.9f)
                     .SetEase(forward ? engine::EaseType::OutBack : engine::EaseType::InQuad)
                     .SetUpdate(true)
                     .SetLink(engine::LinkTo(this));
}

// Settings_Slider calls this before it flips its own flag. Init gave both the same value, so one
// flip on each side keeps them equal.
void Settings::OnSoundClicked() {
    Models::GameModel* model = Model();
    if (!model) return;
    model->SetSoundEnabled(!model->SoundEnabled);
    UpdateVolume(*model);
}

void Settings::OnVibrateClicked() {
    Models::GameModel* model = Model();
    if (!model) return;
    model->SetVibrationsEnabled(!model->VibrationEnabled);
}

void Settings::OnPrivateProtocal_Clicked() {
    HyperView::Click();
    // With the panel open, Show works as a toggle and closes it before the page opens.
    Show();
    WebPage::Open(PrivacyPolicyUrl);
}

void Settings::OnUserProtocal_Clicked() {
    HyperView::Click();
    Show();
    WebPage::Open(UserAgreementUrl);
}

// ---- the start screen's sound button ----

void SoundButtonView::Awake() {
    HyperView::Awake();
    auto* button = Button ? Button.Get() : GetComponentInChildren<engine::Button>(true);
    if (button) clickConn_ = button->onClick.Subscribe([this] { OnButtonClicked(); });
    if (GameModel) stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
    // Both connections are dropped before the object is destroyed, so no click or state change
    // reaches it afterwards; returning here also leaves the volume alone.
    if (Kernel::DVR::SOUN_MUTE) {
        stateConn_.Disconnect();
        clickConn_.Disconnect();
        engine::Destroy(GetSceneObject());
        return;
    }
    if (!GameModel) return;
    Settings::UpdateVolume(*GameModel);
    UpdateView();
    OnStateChanged();
}

void SoundButtonView::OnStateChanged() {
    if (!GameModel) return;
    if (GameModel->State == Models::GameState::StartMenu) Show();
    else Hide();
}

// Flips the model, then updates the volume and icon from it. The panel's switch is moved through
// Init, which sets it instantly; sending it a click would flip the model a second time.
void SoundButtonView::OnButtonClicked() {
    if (!GameModel) return;
    HyperView::Click();
    GameModel->SetSoundEnabled(!GameModel->SoundEnabled);
    Settings::UpdateVolume(*GameModel);
    UpdateView();
    // The panel's switch follows a change made here.
    if (auto* settings = engine::FindObjectOfType<Settings>(true); settings && settings->SoundSlider &&
                                                                  settings->SoundSlider->IsOn() != GameModel->SoundEnabled)
        settings->SoundSlider->Init(settings->SoundSlider->OnClick, GameModel->SoundEnabled);
}

void SoundButtonView::UpdateView() {
    // A button without an image still toggles the sound and just shows no change.
    if (!image || !GameModel) return;
    image->Sprite = GameModel->SoundEnabled ? on : off;
}

static engine::TypeBuilder<Settings> g_settingsType = engine::TypeBuilder<Settings>("Settings")
                                                          .Base<engine::Component>()
                                                          .Field("ViewPanel", &Settings::ViewPanel)
                                                          .Field("OpenButton", &Settings::OpenButton)
                                                          .Field("CloseButton", &Settings::CloseButton)
                                                          .Field("SoundSlider", &Settings::SoundSlider)
                                                          .Field("VibrateSlider", &Settings::VibrateSlider)
                                                          .Field("privateProtocolButton", &Settings::privateProtocolButton)
                                                          .Field("userProtocolButton", &Settings::userProtocolButton)
                                                          .Field("PrivacyPolicyUrl", &Settings::PrivacyPolicyUrl)
                                                          .Field("UserAgreementUrl", &Settings::UserAgreementUrl)
                                                          .Field("ShowDuration", &Settings::ShowDuration);
static engine::TypeBuilder<SoundButtonView> g_soundButtonType = engine::TypeBuilder<SoundButtonView>("SoundButtonView")
                                                                    .Base<HyperView>()
                                                                    .Field("image", &SoundButtonView::image)
                                                                    .Field("on", &SoundButtonView::on)
                                                                    .Field("off", &SoundButtonView::off)
                                                                    .Field("Button", &SoundButtonView::Button);

}  // namespace Views
