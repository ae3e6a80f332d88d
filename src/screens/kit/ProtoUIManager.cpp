/*
 * Gathers the kit's widgets from the objects below it and gives callers one place to drive them.
 * Awake has to run first, since it fills the references that the other calls work on; a widget
 * that was not found is skipped. Result screens and hints are shown by hiding their group and then
 * activating one. The result buttons come back through the hit handlers, which close the screen
 * and raise an event for the game to act on.
 */
#include "screens/kit/ProtoUIManager.h"

#include <stdexcept>

#include "engine/core/App.h"
#include "screens/HyperView.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"

ProtoUIManager& ProtoUIManager::Instance() {
    // The cache is filled here on demand and not in Awake; the search takes place only while it is
    // empty.
    if (!_instance) _instance = engine::FindObjectOfType<ProtoUIManager>(true);
    if (!_instance) throw std::logic_error(kMissingManager);
    return *_instance;
}

void ProtoUIManager::Awake() {
    _failScreen = GetComponentInChildren<ScreenFail>(true);
    _successScreen = GetComponentInChildren<ScreenSuccess>(true);
    _slideTutorial = GetComponentInChildren<ScreenTutorialSlide>(true);
    _swipeTutorial = GetComponentInChildren<ScreenTutorialSwipe>(true);
    _swerveTutorial = GetComponentInChildren<ScreenTutorialSwerve>(true);
    _coinCounter = GetComponentInChildren<CoinCounter>(true);
    _levelProgress = GetComponentInChildren<LevelProgress>(true);
    _confetti = GetComponentInChildren<engine::ParticleSystem>(true);
    _message = GetComponentInChildren<SimpleMessage>(true);
    // The hiding and the options work on the references looked up above, so they have to follow
    // the lookups.
    HideTutorial();
    HideLevelResultScreen();
    ApplyOptions();
    // The lambdas capture this, so the connections are kept in scoped members that end with the
    // manager.
    if (nextButton) nextConn_ = nextButton->onClick.Subscribe([this] { NextButtonHit(); });
    if (restartButton) restartConn_ = restartButton->onClick.Subscribe([this] { RestartButtonHit(); });
    // A burst may be built from several nested particle systems, so the material goes to each one
    // found and not just to the first.
    if (_confetti && confettiMaterial)
        for (auto* ps : _confetti->GetComponentsInChildren<engine::ParticleSystem>(true)) ps->Material = confettiMaterial;
}

void ProtoUIManager::OnDestroy() {
    // Only the cached manager clears the cache. Destroying a second one leaves it alone, and after
    // the cached one goes the next Instance call searches again.
    if (_instance == this) _instance.Reset();
}

// Switches whole objects on or off, so a disabled counter or progress widget disappears but can
// still be reached through Coins and Progress.
void ProtoUIManager::ApplyOptions() {
    if (_coinCounter) _coinCounter->GetSceneObject()->SetActive(useCoins);
    if (_levelProgress) _levelProgress->GetSceneObject()->SetActive(useProgress);
}

void ProtoUIManager::ShowTutorial(TutorialType type) {
    // Checked before anything is hidden, so a bad value leaves the current hint on screen.
    if (type != TutorialType::Slide && type != TutorialType::Swerve && type != TutorialType::Swipe)
        throw std::out_of_range("type");
    HideTutorial();
    switch (type) {
        case TutorialType::Slide: if (_slideTutorial) _slideTutorial->Show(); break;
        case TutorialType::Swerve: if (_swerveTutorial) _swerveTutorial->Show(); break;
        case TutorialType::Swipe: if (_swipeTutorial) _swipeTutorial->Show(); break;
    }
}

void ProtoUIManager::HideTutorial() {
    if (_slideTutorial) _slideTutorial->Hide();
    if (_swerveTutorial) _swerveTutorial->Hide();
    if (_swipeTutorial) _swipeTutorial->Hide();
}

void ProtoUIManager::HideLevelResultScreen() {
    if (_failScreen) _failScreen->Hide();
    if (_successScreen) _successScreen->Hide();
}

void ProtoUIManager::Confetti() {
    if (!_confetti) return;
    // Attached to the main camera at each burst, so it follows whichever camera is main at that
    // moment. Without one it plays where it already is.
    if (engine::Camera* cam = engine::Camera::Main()) _confetti->GetTransform().SetParent(&cam->GetTransform(), false);
    _confetti->Play();
}

void ProtoUIManager::ShowLevelCompletedScreen(int32_t level) {
    // Clears both result screens first, so a success never appears together with an earlier
    // failure.
    HideLevelResultScreen();
    if (_successScreen) _successScreen->Show(level);
    if (useConfetti) Confetti();
}

void ProtoUIManager::ShowLevelFailedScreen(const std::string& reason) {
    HideLevelResultScreen();
    if (_failScreen) _failScreen->Show(reason);
}

void ProtoUIManager::NextButtonHit() {
    HyperView::Click();
    // Hidden before the event is raised: a listener may show another result screen straight away,
    // and hiding afterwards would close that one.
    HideLevelResultScreen();
    onNextLevelEvent.Raise();
}

void ProtoUIManager::RestartButtonHit() {
    HyperView::Click();
    // Same order as for the next button, and for the same reason.
    HideLevelResultScreen();
    onRestartLevelEvent.Raise();
}

// The short forms fill in the missing arguments: -1 as duration keeps the line up until
// HideMessage, 0.5 is the middle vertical alignment, and the look comes from
// defaultMessageOptions.
void ProtoUIManager::ShowMessage(const std::string& message) { ShowMessage(message, -1.0f, 0.5f, defaultMessageOptions); }
void ProtoUIManager::ShowMessage(const std::string& message, float duration) { ShowMessage(message, duration, 0.5f, defaultMessageOptions); }
void ProtoUIManager::ShowMessage(const std::string& message, float duration, float verticalAlignment) {
    ShowMessage(message, duration, verticalAlignment, defaultMessageOptions);
}
void ProtoUIManager::ShowMessage(const std::string& message, const ProtoUIFontOptions& options) { ShowMessage(message, -1.0f, 0.5f, options); }
void ProtoUIManager::ShowMessage(const std::string& message, float duration, const ProtoUIFontOptions& options) {
    ShowMessage(message, duration, 0.5f, options);
}
// The other overloads all end here, so a change to how messages are shown belongs in this one.
void ProtoUIManager::ShowMessage(const std::string& message, float duration, float verticalAlignment, const ProtoUIFontOptions& options) {
    if (_message) _message->Show(message, duration, verticalAlignment, options);
}
void ProtoUIManager::HideMessage() {
    if (_message) _message->Hide();
}

static engine::TypeBuilder<ProtoUIFontOptions> g_fontOptionsType = engine::TypeBuilder<ProtoUIFontOptions>("ProtoUIFontOptions")
                                                                       .Field("size", &ProtoUIFontOptions::size)
                                                                       .Field("color", &ProtoUIFontOptions::color);
// Covers the authored settings and the two buttons; the references filled in by Awake and the two
// events are not registered.
static engine::TypeBuilder<ProtoUIManager> g_protoUiType = engine::TypeBuilder<ProtoUIManager>("ProtoUIManager")
                                                               .Base<engine::Component>()
                                                               .Field("confettiMaterial", &ProtoUIManager::confettiMaterial)
                                                               .Field("useCoins", &ProtoUIManager::useCoins)
                                                               .Field("useProgress", &ProtoUIManager::useProgress)
                                                               .Field("useConfetti", &ProtoUIManager::useConfetti)
                                                               .Field("defaultMessageOptions", &ProtoUIManager::defaultMessageOptions)
                                                               .Field("nextButton", &ProtoUIManager::nextButton)
                                                               .Field("restartButton", &ProtoUIManager::restartButton);
