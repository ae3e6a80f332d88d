// The settings panel of the shipped start screen: real taps on the gear, the switches and the
// policy buttons; the saved sound choice as the volume of the whole output across a restart; the
// tuning value that removes the start screen's own sound button.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "../core/TestDirs.h"
#include "../screens/ShippedGameFixture.h"
#include "debug/Settings.h"
#include "debug/WebPage.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace {

using Models::GameState;
using Views::Settings;
using Views::SoundButtonView;

// Fixture that boots to the start menu and works the settings panel with taps at real screen
// positions. Volume, input and browser command are static and outlive a test, so they are set or
// restored around each one.
class SettingsTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        engine::Input::Reset();
        // Taps are given in screen coordinates worked out from the layout, so the screen size has
        // to be fixed before the game boots.
        engine::Input::SetScreenSize({540, 960});
        engine::AudioSystem::SetMasterVolume(1.0f);
    }
    void TearDown() override {
        ShippedGameTest::TearDown();
        // The browser command is put back, so that a test which replaced it leaves no path into
        // its own directory behind for the next.
        Views::WebPage::BrowserCommand = "xdg-open";
        engine::AudioSystem::SetMasterVolume(1.0f);
    }
    // Starts from the given save and waits up to 240 frames for the start menu. The panel's parts
    // are asserted here, so the tests can use them without checks of their own.
    void Boot(const std::string& save = "{\"Level\":2}") {
        BootFromSave(save, false);
        if (HasFatalFailure()) return;
        for (int i = 0; i < 240 && gc->GameModel().State != GameState::StartMenu; ++i) app->Frame();
        ASSERT_EQ(gc->GameModel().State, GameState::StartMenu);
        settings = Find<Settings>();
        ASSERT_TRUE(settings && settings->OpenButton && settings->SoundSlider && settings->VibrateSlider);
    }
    // A press and release at the middle of the element, one frame each, as the mouse does it.
    void Tap(engine::Component* element) {
        auto* ui = engine::UiSystem::Current();
        // The layout is brought up to date first, since the previous step may have just shown the
        // panel and the corners would otherwise be out of date.
        ui->UpdateLayout();
        glm::vec2 c[4];
        ASSERT_TRUE(element->GetComponent<engine::RectTransform>()->GetScreenCorners(c));
        // c[0] and c[2] are opposite corners, so half their sum is the middle: (100, 200) and
        // (180, 240) give (140, 220).
        glm::vec2 p = (c[0] + c[2]) * 0.5f;
        engine::Input::QueueButton(0, true, p);
        app->Frame();
        engine::Input::QueueButton(0, false, p);
        app->Frame();
    }
    // Tap needs a component to find the rectangle, while the gear is held as a scene object, so
    // its RectTransform is passed.
    engine::Component* OpenButton() { return settings->OpenButton->GetComponent<engine::RectTransform>(); }

    Settings* settings = nullptr;
};

TEST_F(SettingsTest, FirstLaunchShowsBothSwitchesOnAndFullVolume) {
    // An empty profile holds neither sound nor vibration choice, so what shows are the defaults.
    Boot("{}");
    EXPECT_TRUE(settings->SoundSlider->IsOn());
    EXPECT_TRUE(settings->VibrateSlider->IsOn());
    EXPECT_TRUE(settings->SoundSlider->Back_ON->ActiveSelf());
    EXPECT_FALSE(settings->SoundSlider->Back_OFF->ActiveSelf());
    EXPECT_FLOAT_EQ(engine::AudioSystem::MasterVolume(), 1.0f);
    EXPECT_TRUE(settings->OpenButton->ActiveInHierarchy());
    EXPECT_FALSE(settings->PanelShown());
}

TEST_F(SettingsTest, TheGearOpensThePanelWithoutStartingTheLevelAndTheLevelClosesIt) {
    Boot();
    Tap(OpenButton());
    EXPECT_TRUE(settings->PanelShown());
    EXPECT_EQ(gc->GameModel().State, GameState::StartMenu) << "a tap on the gear is not the first touch of the level";
    Tap(settings->CloseButton.Get());
    // Closing by the button takes some time, so the panel is checked after 0.4 s. When the level
    // begins, further down, one frame has to be enough.
    Seconds(0.4f);
    EXPECT_FALSE(settings->PanelShown());
    Tap(OpenButton());
    ASSERT_TRUE(settings->PanelShown());
    gc->BeginGame();
    app->Frame();
    EXPECT_FALSE(settings->PanelShown()) << "the panel belongs to the start screen";
    EXPECT_FALSE(settings->OpenButton->ActiveSelf());
}

TEST_F(SettingsTest, SoundOffMutesAtOnceIsSavedAndHoldsAcrossARestart) {
    Boot();
    Tap(OpenButton());
    Tap(settings->SoundSlider.Get());
    // The volume is checked right after the tap, before the knob has finished sliding; the
    // backgrounds of the switch are checked after the 0.3 s wait.
    EXPECT_FLOAT_EQ(engine::AudioSystem::MasterVolume(), 0.0f);
    EXPECT_FALSE(gc->GameModel().SoundEnabled);
    EXPECT_NE(data.dir.Read("GameModel.save").find("\"SoundEnabled\":false"), std::string::npos);
    Seconds(0.3f);
    EXPECT_FALSE(settings->SoundSlider->Back_ON->ActiveSelf());
    EXPECT_TRUE(settings->SoundSlider->Back_OFF->ActiveSelf());

    // Restart: a new run from the saved profile.
    std::string saved = data.dir.Read("GameModel.save");
    // The saved text was copied before this point. The old run is taken down before the asset
    // cache is cleared, so that the new one loads its content afresh.
    app.reset();
    engine::Assets::Clear();
    // The volume is turned up again on purpose: the 0 found after the boot can then come from the
    // saved profile alone and not be left over from the run before.
    engine::AudioSystem::SetMasterVolume(1.0f);
    Boot(saved);
    EXPECT_FALSE(settings->SoundSlider->IsOn());
    EXPECT_TRUE(settings->SoundSlider->Back_OFF->ActiveSelf());
    EXPECT_FLOAT_EQ(engine::AudioSystem::MasterVolume(), 0.0f);
    auto* button = Find<SoundButtonView>();
    ASSERT_TRUE(button && button->image);
    EXPECT_EQ(button->image->Sprite, button->off);
}

TEST_F(SettingsTest, ASecondTapWhileTheKnobSlidesIsIgnored) {
    Boot();
    Tap(OpenButton());
    auto* knob = &settings->VibrateSlider->Slider->GetTransform();
    glm::vec3 on = knob->LocalPosition();
    Tap(settings->VibrateSlider.Get());  // two frames of the 0.2 s slide have passed
    // If this tap counted, vibration would be switched back on and the two checks below would
    // fail.
    Tap(settings->VibrateSlider.Get());
    EXPECT_FALSE(gc->GameModel().VibrationEnabled);
    EXPECT_FALSE(settings->VibrateSlider->IsOn());
    Seconds(0.3f);
    EXPECT_NEAR(knob->LocalPosition().x, -on.x, 1e-3f) << "the knob rests at the mirrored place";
    // Once the slide is over a tap counts again, and the knob returns to the x it started from.
    Tap(settings->VibrateSlider.Get());
    Seconds(0.3f);
    EXPECT_TRUE(gc->GameModel().VibrationEnabled);
    EXPECT_NEAR(knob->LocalPosition().x, on.x, 1e-3f);
}

TEST_F(SettingsTest, PolicyButtonClosesThePanelAndOpensOnlyWebAddressesInTheBrowser) {
    Boot();
    // A stand-in browser that writes down the address it was given.
    data.dir.Write("browser.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened.txt\"\n");
    // The script is started as a program, so it needs the execute permission, which a freshly
    // written file does not have.
    std::filesystem::permissions(data.dir.File("browser.sh"), std::filesystem::perms::owner_all);
    Views::WebPage::BrowserCommand = data.dir.File("browser.sh");
    Tap(OpenButton());
    Tap(settings->privateProtocolButton.Get());
    Seconds(0.4f);
    EXPECT_FALSE(settings->PanelShown());
    // The browser is a process of its own and finishes at its own time, so its file is polled for
    // up to 2 s (200 times 10 ms).
    for (int i = 0; i < 200 && !data.dir.Exists("opened.txt"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(data.dir.Read("opened.txt"), settings->PrivacyPolicyUrl);

    // The first result is removed, so that the file existing again would prove a second start of
    // the browser.
    std::filesystem::remove(data.dir.File("opened.txt"));
    settings->UserAgreementUrl = "file:///etc/passwd";
    Tap(OpenButton());
    Tap(settings->userProtocolButton.Get());
    // That nothing happens can be seen just by waiting: a wrongly started script gets 200 ms to
    // leave its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(data.dir.Exists("opened.txt")) << "a non-web address is refused";
}

TEST_F(SettingsTest, MutedByTuningTheStartScreenHasNoSoundButtonButThePanelStillSwitches) {
    // The value is set before the boot, because the start screen decides while it is being set up
    // whether its sound button exists.
    Kernel::DVR::SOUN_MUTE = true;
    Boot();
    app->Frame();
    EXPECT_EQ(Find<SoundButtonView>(), nullptr);
    Tap(OpenButton());
    Tap(settings->SoundSlider.Get());
    EXPECT_FALSE(gc->GameModel().SoundEnabled);
    EXPECT_FLOAT_EQ(engine::AudioSystem::MasterVolume(), 0.0f);
}

TEST_F(SettingsTest, TheStartScreenSoundButtonTogglesAndThePanelSwitchFollows) {
    Boot();
    auto* button = Find<SoundButtonView>();
    ASSERT_TRUE(button && button->image);
    EXPECT_EQ(button->image->Sprite, button->on);
    Tap(button->image.Get());
    EXPECT_FALSE(gc->GameModel().SoundEnabled);
    EXPECT_FLOAT_EQ(engine::AudioSystem::MasterVolume(), 0.0f);
    EXPECT_EQ(button->image->Sprite, button->off);
    // The panel was not opened in this test, yet its switch must agree: both controls stand for
    // the one SoundEnabled value of the game model.
    EXPECT_FALSE(settings->SoundSlider->IsOn());
    EXPECT_EQ(gc->GameModel().State, GameState::StartMenu);
}

// Under the offscreen window the open panel draws over the level; WRAP_SCREENSHOT_DIR keeps it.
TEST_F(SettingsTest, OpenPanelDrawsOverTheLevel) {
    // Boot runs without a window, so this test does the same steps itself with one.
    BootFromSave("{\"Level\":2}", true);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 240 && gc->GameModel().State != GameState::StartMenu; ++i) app->Frame();
    settings = Find<Settings>();
    ASSERT_TRUE(settings);
    settings->Show();
    Seconds(0.6f);
    const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
    if (dir && *dir) renderer->RequestScreenshot((std::filesystem::path(dir) / "settings.png").string());
    app->Frame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadPixels(px, w, h));
    // The card is white under its last button (wherever the card sits: the bottom banner lifts
    // the screens above it).
    ASSERT_TRUE(settings->userProtocolButton);
    glm::vec2 c[4];
    ASSERT_TRUE(settings->userProtocolButton->GetSceneObject()->GetComponent<engine::RectTransform>()->GetScreenCorners(c));
    // Taking the minimum and maximum over all four corners gives the rectangle's bounds whatever
    // order the corners come in.
    glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    // The sample point lies at the button's middle in x and 25 pixels below its lower edge.
    // Clamping keeps it inside the picture: a lower edge at 10 gives -15, which becomes row 0.
    int px0 = std::clamp(int((lo.x + hi.x) * 0.5f), 0, w - 1), py0 = std::clamp(int(lo.y) - 25, 0, h - 1);
    const uint8_t* mid = &px[(size_t(py0) * w + px0) * 4];
    // Each channel has to exceed 230 of 255, which leaves room for slight shading but not for the
    // level showing through.
    EXPECT_GT(mid[0], 230);
    EXPECT_GT(mid[1], 230);
    EXPECT_GT(mid[2], 230);
}

// The scheme is matched without regard to case and needs a host after it. Spaces and line breaks
// are refused, and so is a host that begins with a hyphen, since the address is handed to another
// program as an argument.
TEST(WebPageTest, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.com/privacy.html", true}, {"HTTP://example.com", true},  {"http://", false},
        {"ftp://example.com", false},              {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"", false},                               {"https://a b", false},        {"https://-oProxyCommand=x", false},
        {"https://x\n--y", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Views::WebPage::IsWebAddress(c.url), c.ok) << c.url;
}

}  // namespace
