/*
 * Shows a full-screen ad card on behalf of a LocalAdMediation, one screen at a time. Open creates
 * the canvas, hands over the mediation and length, and lets Build lay out the widgets; Update then
 * animates the picture and counts down. The countdown is display only: the screen goes when the
 * mediation raises a closed event, when the mediation itself is gone, or when another Open
 * replaces it. The skip button likewise only passes the press on.
 */
#include "ads/LocalAdScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/LocalAdMediation.h"
#include "engine/core/App.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

namespace Kernel::Advertising {

namespace {
constexpr int kSortOrder = 30000;  // above every screen of the game
engine::Ref<LocalAdScreen>& OpenScreen() {
    static engine::Ref<LocalAdScreen> screen;
    return screen;
}
}  // namespace

LocalAdScreen* LocalAdScreen::Current() { return OpenScreen().Get(); }

// Returns null when there is no app or UI system to draw with. A negative length is treated as 0.
LocalAdScreen* LocalAdScreen::Open(const std::shared_ptr<LocalAdMediation>& network, bool rewarded, float seconds) {
    engine::App* app = engine::App::Current();
    if (!app || !engine::UiSystem::Current()) return nullptr;
    if (LocalAdScreen* old = Current()) old->Close();
    engine::Canvas* canvas = engine::ui::CreateCanvas("LocalAdScreen", kSortOrder);
    app->DontDestroyOnLoad(canvas->GetSceneObject());  // a level may finish loading while it plays
    auto* screen = canvas->GetSceneObject()->AddComponent<LocalAdScreen>();
    // These fields must be set before Build, which reads rewarded_ for its labels, subscribes
    // through network_ and runs the first Update.
    screen->network_ = network;
    screen->rewarded_ = rewarded;
    screen->length_ = std::max(0.0f, seconds);
    screen->left_ = screen->length_;
    screen->Build();
    OpenScreen() = screen;
    return screen;
}

void LocalAdScreen::Build() {
    engine::Transform* root = &GetTransform();
    engine::Image* back = engine::ui::CreateImage("Back", root, {1080, 1920}, {0.02f, 0.02f, 0.04f, 1.0f});
    back->GetRectTransform()->Stretch();  // full screen, and it takes every press
    engine::Image* picture = engine::ui::CreateImage("Video", root, {900, 900}, {0.9f, 0.3f, 0.2f, 1.0f});
    picture->Shape = engine::ImageShape::RoundedRect;
    picture->CornerRadius = 60.0f;
    Picture = picture;
    engine::Text* title = engine::ui::CreateText("Title", &picture->GetTransform(), "广告", 140.0f, {800, 200});
    title->Color = {1, 1, 1, 1};
    engine::Text* note = engine::ui::CreateText("Note", root, rewarded_ ? "看完视频即可获得奖励" : "测试广告网络", 48.0f, {1000, 90});
    note->GetRectTransform()->SetAnchoredPosition({0.0f, -560.0f});
    note->Color = {0.85f, 0.85f, 0.85f, 1};
    engine::Text* countdown = engine::ui::CreateText("Countdown", root, "", 54.0f, {300, 90});
    engine::RectTransform* crt = countdown->GetRectTransform();
    crt->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    crt->SetAnchoredPosition({200.0f, -160.0f});
    countdown->Color = {1, 1, 1, 1};
    Countdown = countdown;
    engine::Button* button = engine::ui::CreateButton("Skip", root, rewarded_ ? "跳过" : "关闭", {260, 110}, {0.95f, 0.95f, 0.95f, 1.0f});
    engine::RectTransform* brt = button->GetSceneObject()->GetComponent<engine::RectTransform>();
    brt->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    brt->SetAnchoredPosition({-190.0f, -160.0f});
    SkipButton = button;

    // The handlers hold a reference they can test instead of a bare this, so a call arriving after
    // the screen is destroyed does nothing.
    engine::Ref<LocalAdScreen> self(this);
    clickConn_ = button->onClick.Subscribe([self] {
        if (self) self->Skip();
    });
    // Either closed event closes the screen, whichever format it shows; the unit name passed with
    // the rewarded one is ignored.
    if (auto network = network_.lock()) {
        // Both arrive through the main-thread queue after the network's own thread is done.
        rewardedClosedConn_ = network->onRewardedVideoAdClosedEvent.Subscribe([self](std::string) {
            if (self) self->Close();
        });
        interstitialClosedConn_ = network->onInterstitialAdClosedEvent.Subscribe([self] {
            if (self) self->Close();
        });
    }
    // Fills in the countdown and the picture's colour at once, rather than leaving the text empty
    // until the next frame.
    Update();
}

// The screen stays up after this call and waits for the closed event.
void LocalAdScreen::Skip() {
    if (auto network = network_.lock()) network->Skip();
}

// Connections are cut first so that no event reaches a screen on its way out. The shared slot is
// cleared only if it still holds this screen, and the pending check keeps a second call from
// destroying the object twice.
void LocalAdScreen::Close() {
    clickConn_.Disconnect();
    rewardedClosedConn_.Disconnect();
    interstitialClosedConn_.Disconnect();
    if (OpenScreen() == this) OpenScreen().Reset();
    if (!GetSceneObject()->IsPendingDestroy()) engine::Destroy(GetSceneObject());
}

void LocalAdScreen::Update() {
    if (network_.expired()) {  // the network went away: nothing will close the ad
        Close();
        return;
    }
    // Real time: the game may be paused under the ad.
    shown_ += engine::Time::UnscaledDeltaTime();
    // Stops at 0 without closing anything; the last value stays on screen until the closed event
    // comes.
    left_ = std::max(0.0f, length_ - shown_);
    if (Countdown) Countdown->SetText(std::to_string(static_cast<int>(std::ceil(left_))) + " 秒");
    if (Picture) {
        // Runs from 0 to 1 every 4 seconds, with the three channels a third of a turn apart. At 1
        // second h is 0.25, which puts red at its peak of 1 and green and blue near 0.25.
        float h = std::fmod(shown_ * 0.25f, 1.0f);
        Picture->Color = {0.5f + 0.5f * std::sin(6.283f * h), 0.5f + 0.5f * std::sin(6.283f * (h + 0.33f)),
                          0.5f + 0.5f * std::sin(6.283f * (h + 0.66f)), 1.0f};
        float pulse = 1.0f + 0.03f * std::sin(shown_ * 4.0f);
        Picture->GetTransform().SetLocalScale(glm::vec3(pulse, pulse, 1.0f));
    }
}

}  // namespace Kernel::Advertising
