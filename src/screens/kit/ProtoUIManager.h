// The prototyping kit's hub, used by the developer console's demo buttons: result screens, the
// three animated hints, a pop-up message, the coin counter, the level progress widget and a burst
// of confetti, all found below it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/render/MeshRenderer.h"  // ParticleSystem.h needs it complete
#include "engine/render/ParticleSystem.h"
#include "screens/kit/Bumpable.h"
#include "screens/kit/ProtoUIFontOptions.h"
#include "screens/kit/Progressbars.h"
#include "screens/kit/ScreenBase.h"
#include "screens/kit/ScreenTutorials.h"
#include "screens/kit/SimpleMessage.h"
#include "screens/kit/TutorialType.h"

class ProtoUIManager : public engine::Component {
public:
    static constexpr const char* kMissingManager = "You need to place 'ProtoUIManager' prefab into scene";

    // ---- authored ----
    std::shared_ptr<engine::Material> confettiMaterial;
    bool useCoins = true;
    bool useProgress = true;
    bool useConfetti = true;
    ProtoUIFontOptions defaultMessageOptions;
    engine::Event<> onNextLevelEvent;
    engine::Event<> onRestartLevelEvent;
    engine::Ref<engine::Button> nextButton;     // on the success screen: NextButtonHit
    engine::Ref<engine::Button> restartButton;  // on the fail screen: RestartButtonHit

    // ---- found below at creation (inactive ones included) ----
    engine::Ref<ScreenFail> _failScreen;
    engine::Ref<ScreenSuccess> _successScreen;
    engine::Ref<ScreenTutorialSlide> _slideTutorial;
    engine::Ref<ScreenTutorialSwipe> _swipeTutorial;
    engine::Ref<ScreenTutorialSwerve> _swerveTutorial;
    engine::Ref<CoinCounter> _coinCounter;
    engine::Ref<LevelProgress> _levelProgress;
    engine::Ref<engine::ParticleSystem> _confetti;
    engine::Ref<SimpleMessage> _message;

    // The cached manager, else the first in the scenes; throws std::logic_error when there is none.
    static ProtoUIManager& Instance();
    CoinCounter* Coins() const { return _coinCounter.Get(); }
    LevelProgress* Progress() const { return _levelProgress.Get(); }

    // Throws std::out_of_range naming "type" for a value outside TutorialType.
    void ShowTutorial(TutorialType type);
    void HideTutorial();
    void HideLevelResultScreen();
    void Confetti();
    void ShowLevelCompletedScreen(int32_t level);
    void ShowLevelFailedScreen(const std::string& reason);
    void NextButtonHit();
    void RestartButtonHit();

    void ShowMessage(const std::string& message);
    void ShowMessage(const std::string& message, float duration);
    void ShowMessage(const std::string& message, float duration, float verticalAlignment);
    void ShowMessage(const std::string& message, const ProtoUIFontOptions& options);
    void ShowMessage(const std::string& message, float duration, const ProtoUIFontOptions& options);
    void ShowMessage(const std::string& message, float duration, float verticalAlignment, const ProtoUIFontOptions& options);
    void HideMessage();

    // Re-applies useCoins and useProgress (after they were edited).
    void ApplyOptions();

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    static inline engine::Ref<ProtoUIManager> _instance;
    engine::ScopedConnection nextConn_, restartConn_;
};
