/*
 * Offers an extra tape reward on the start menu in return for a rewarded video. The game state
 * opens and closes the offer, with OfferedOn deciding by level; a press requests the video, and a
 * shown one marks the offer as taken and passes the reward to the level controller. offerOpen_
 * keeps one start menu from opening the offer twice, and _userRewarded blocks further presses.
 * While the view is active, Update wiggles the image at intervals until the reward is earned.
 */
#include "screens/hud/ExtraTapeWidthButton.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "ads/HyperRewarded.h"
#include "ads/Rewarded.h"
#include "core/controllers/GameController.h"
#include "core/kernel/DVR.h"
#include "core/kernel/HyperCore.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "play/LevelController.h"
#include "screens/HyperView.h"
#include "screens/IOfferAnalytics.h"
#include "screens/kit/BumpOnClick.h"

namespace Views {

static engine::TypeBuilder<ExtraTapeWidthButton> g_type = engine::TypeBuilder<ExtraTapeWidthButton>("ExtraTapeWidthButton")
                                                              .Base<engine::Component>()
                                                              .Field("rotationRate", &ExtraTapeWidthButton::rotationRate)
                                                              .Field("rotationAmp", &ExtraTapeWidthButton::rotationAmp)
                                                              .Field("interval", &ExtraTapeWidthButton::interval)
                                                              .Field("view", &ExtraTapeWidthButton::view)
                                                              .Field("img", &ExtraTapeWidthButton::img)
                                                              .Field("imgRv", &ExtraTapeWidthButton::imgRv)
                                                              .Field("imgChecked", &ExtraTapeWidthButton::imgChecked)
                                                              .Field("fx", &ExtraTapeWidthButton::fx);

namespace {
constexpr float kWiggleSeconds = 0.8f;
void SetActive(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

// With minLevel 5 and freq 3, levels 5 and 6 leave 2 and 0 and are offered, while 7 leaves 1 and
// is not. A freq of 1 always leaves 0, so each level from minLevel on qualifies.
bool ExtraTapeWidthButton::OfferedOn(int32_t level, int32_t minLevel, int32_t freq) {
    // A spacing of 0 cannot divide: the level itself stands for the remainder.
    const int32_t rem = freq == 0 ? level : level % freq;
    return level >= minLevel && rem != 1;
}

void ExtraTapeWidthButton::Awake() {
    _game = engine::FindObjectOfType<Controllers::GameController>(true);
    if (_game && _game->gameModel)
        stateConn_ = _game->GameModel().StateChangedEvent.Subscribe([this] {
            if (_game->GameModel().State == Models::GameState::StartMenu) TryShow();
            else Hide();
        });
    _analytics = FindOfferAnalytics();
    _rewarded = engine::FindObjectOfType<Kernel::Advertising::Rewarded>(true);
    _hyperRewarded = engine::FindObjectOfType<Kernel::Advertising::HyperRewarded>(true);
    Hide();
    minLevel = static_cast<int32_t>(Kernel::DVR::EXTRA_TAPE_WIDTH_LEVEL);
    freq = static_cast<int32_t>(Kernel::DVR::EXTRA_TAPE_WIDTH_FREQ);
}

void ExtraTapeWidthButton::Start() {
    if (img)
        if (auto* button = img->GetComponent<engine::Button>()) clickConn_ = button->onClick.Subscribe([this] { Clicked(); });
    // Covers a game already in the start menu, for which no state change would come.
    TryShow();
}

bool ExtraTapeWidthButton::Shown() const { return view && view->ActiveSelf(); }

void ExtraTapeWidthButton::TryShow() {
    if (!_game || !_game->gameModel || _game->GameModel().State != Models::GameState::StartMenu) return;
    // Shown already for this start menu (its first frame and the state change both ask): the
    // offer, and its report to analytics, stay as they are.
    if (OfferedOn(_game->GameModel().Level, minLevel, freq)) {
        if (!offerOpen_) Show();
    }
    else Hide();
}

void ExtraTapeWidthButton::SetBump(bool on) {
    if (!img) return;
    if (auto* bump = img->GetComponent<Utils::BumpOnClick>()) bump->SetEnabled(on);
}

// Resets the marks of an earlier showing, the earned reward and the checked image among them, so
// the offer starts afresh. A missing model is reported as level 0.
void ExtraTapeWidthButton::Show() {
    offerOpen_ = true;
    SetActive(view, true);
    _userRewarded = false;
    // A press that found no video on an earlier showing must not answer this one.
    rewardedConn_.Disconnect();
    SetBump(true);
    SetActive(imgRv, true);
    SetActive(imgChecked, false);
    SetActive(fx, false);
    if (_analytics) _analytics->RewardedSuggested(kReason, _game && _game->gameModel ? _game->GameModel().Level : 0);
}

void ExtraTapeWidthButton::Hide() {
    // Lets the next start menu open and report the offer anew. _userRewarded is left as it is
    // until then.
    offerOpen_ = false;
    SetActive(view, false);
    rewardedConn_.Disconnect();
}

void ExtraTapeWidthButton::Clicked() {
    if (_userRewarded) return;
    SetBump(false);
    HyperView::Click();
    if (!_rewarded || !_hyperRewarded) return;
    rewardedConn_ = _rewarded->RewardedShownEvent.Subscribe([this](bool shown) { OnRewarded(shown); });
    _hyperRewarded->ShowRewarded(kReason);
}

void ExtraTapeWidthButton::OnRewarded(bool shown) {
    rewardedConn_.Disconnect();
    // An unshown video leaves the offer open, so the button can be pressed again.
    if (!shown) return;
    SetActive(fx, true);
    SetActive(imgRv, false);
    SetActive(imgChecked, true);
    _userRewarded = true;
    TakeReward();
}

// The result tells whether a reward was earned, not whether a LevelController was there to take
// it.
bool ExtraTapeWidthButton::TakeReward() {
    if (!_userRewarded) return false;
    if (auto* level = engine::FindObjectOfType<LevelController>()) level->SetHasExtraTapeReward(true);
    return true;
}

void ExtraTapeWidthButton::Update() {
    if (!Shown() || !img) return;
    const float dt = engine::Time::DeltaTime();
    // _timeLeft is one clock for both phases: it falls from 0.8 to 0 during a wiggle, then on to
    // -interval during the rest, where a new wiggle starts it over. Once the reward is earned the
    // restart is blocked and the image just rests.
    if (_timeLeft <= -interval && !_userRewarded) {
        _timeLeft = kWiggleSeconds;
        _acc = 0.0f;
    } else if (_timeLeft < 0.0f) {
        _timeLeft -= dt;
        _acc += dt;
        return;
    }
    // The time left scales the swing, so with rotationAmp 10 the limit is 8 degrees at first and 2
    // when 0.2 s remain, and the image ends close to upright. A smaller rotationRate swings
    // faster; it is a divisor and must not be 0.
    const float degrees = rotationAmp * std::sin(_acc / rotationRate) * _timeLeft;
    img->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
    _timeLeft -= dt;
    _acc += dt;
}

}  // namespace Views
