/*
 * Exercises the small UI kit on a bare engine app, without the game: timed messages, the scale
 * bump, the coin counter and the manager that switches tutorials and result screens. Time moves
 * only when a test runs frames, so animations are checked by counting frames or passing explicit
 * steps. Most widgets get one frame after being added and before they are used; one message test
 * skips it on purpose.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/App.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "screens/kit/Bumpable.h"
#include "screens/kit/ProtoUIManager.h"
#include "screens/kit/SimpleMessage.h"

namespace {

class KitTest : public ::testing::Test {
protected:
    // Members are constructed before the constructor body runs, so app already exists when the
    // tween subsystem is requested.
    KitTest() { engine::TweenSubsystem::Ensure(); }
    engine::App app;
};

TEST_F(KitTest, TimedMessageShrinksAwayRightAfterItsDuration) {
    engine::Text* text = engine::ui::CreateText("Message", nullptr, "", 64, {800, 120});
    auto* msg = text->GetSceneObject()->AddComponent<SimpleMessage>();
    app.Frame();
    EXPECT_FALSE(text->Enabled()) << "hidden until shown";

    msg->Show("hello", 2.0f, 0.2f);
    EXPECT_TRUE(text->Enabled());
    EXPECT_EQ(text->GetText(), "hello");
    // The last argument of Show was 0.2, and the pivot becomes 1 - 0.2 = 0.8.
    EXPECT_FLOAT_EQ(text->GetRectTransform()->Pivot().y, 0.8f);
    // At 60 frames a second, 119 frames are 1.983 s. The three frames further down reach 2.033 s,
    // and eight more reach 2.167 s, beyond the 0.12 s shrink.
    app.RunFrames(119);  // just under two seconds
    EXPECT_TRUE(text->Enabled());
    EXPECT_FLOAT_EQ(text->GetTransform().LocalScale().x, 1.0f) << "popped in and holding";
    app.RunFrames(3);
    // Only a difference from 1 is checked, because an in-back curve first swings the other way and
    // can enlarge the text before shrinking it.
    EXPECT_NE(text->GetTransform().LocalScale().x, 1.0f) << "the in-back shrink has begun in the first frames after two seconds";
    EXPECT_TRUE(text->Enabled());
    app.RunFrames(8);  // the 0.12 s shrink
    EXPECT_FALSE(text->Enabled());
    EXPECT_FLOAT_EQ(text->GetTransform().LocalScale().x, 0.0f);
}

TEST_F(KitTest, MessageWhoseCountdownLandsExactlyOnZeroStillHides) {
    engine::Text* text = engine::ui::CreateText("Message", nullptr, "", 64, {800, 120});
    auto* msg = text->GetSceneObject()->AddComponent<SimpleMessage>();
    app.Frame(0.25f);
    msg->Show("quarter steps", 2.0f, 0.5f);
    // A quarter is exact in binary floating point, so the countdown lands on 0 without a rounding
    // remainder. Steps of 1/60 would not reach this case reliably.
    for (int i = 0; i < 8; ++i) app.Frame(0.25f);  // 2 - 8 x 0.25 is exactly zero
    // Each of these two frames is longer than the shrink, which leaves room for it to start and to
    // finish.
    app.Frame(0.25f);
    app.Frame(0.25f);
    EXPECT_FALSE(text->Enabled()) << "a countdown that ends on zero must not read as never hiding";
}

TEST_F(KitTest, MessageShownBeforeItsFirstFrameStaysUp) {
    engine::Text* text = engine::ui::CreateText("Message", nullptr, "", 64, {800, 120});
    auto* msg = text->GetSceneObject()->AddComponent<SimpleMessage>();
    // An unshown message is hidden by its first frame, as the first test here shows; that must not
    // undo a Show made earlier.
    msg->Show("right away", 1.0f, 0.5f);
    app.Frame();
    EXPECT_TRUE(text->Enabled());
}

TEST_F(KitTest, MessageWithoutPositiveDurationStays) {
    for (float duration : {-1.0f, 0.0f}) {
        SCOPED_TRACE(duration);
        engine::Text* text = engine::ui::CreateText("Message", nullptr, "", 64, {800, 120});
        auto* msg = text->GetSceneObject()->AddComponent<SimpleMessage>();
        app.Frame();
        msg->Show("stay", duration, 0.5f, ProtoUIFontOptions(glm::vec4(1, 0, 0, 1), 80.0f));
        // Ten seconds at 60 frames a second, so a short default duration would be noticed. The
        // Hide afterwards proves that the message can still be taken down by hand.
        app.RunFrames(600);
        EXPECT_TRUE(text->Enabled());
        EXPECT_FLOAT_EQ(text->FontSize, 80.0f);
        EXPECT_EQ(text->Color, glm::vec4(1, 0, 0, 1));
        msg->Hide();
        app.RunFrames(10);
        EXPECT_FALSE(text->Enabled());
    }
}

TEST_F(KitTest, BumpPeaksHalfwayAndRestsAtTheEnd) {
    engine::SceneObject* obj = app.CreateObject("Bumped");
    auto* bump = obj->AddComponent<Bumpable>();
    app.Frame(0.02f);
    bump->Bump();
    float peak = 0.0f, peakAt = -1.0f;
    // Ten steps cover t = 0 to 0.18 s and the frame after the loop is t = 0.2 s. The peak is due
    // at 0.1 s, and the 0.021 tolerance allows it to fall one 0.02 s step to either side.
    for (int i = 0; i < 10; ++i) {
        const float t = 0.02f * static_cast<float>(i);  // time since the bump at this frame's update
        app.Frame(0.02f);
        float s = obj->GetTransform().LocalScale().x;
        if (s > peak) peak = s, peakAt = t;
    }
    EXPECT_NEAR(peak, 1.25f, 1e-3f);
    EXPECT_NEAR(peakAt, 0.1f, 0.021f);
    app.Frame(0.02f);
    EXPECT_FLOAT_EQ(obj->GetTransform().LocalScale().x, 1.0f) << "at rest 0.2 s after the bump";
}

TEST_F(KitTest, CoinCounterShowsTheValueInPlainDecimals) {
    engine::Text* text = engine::ui::CreateText("Coins", nullptr, "", 64, {300, 100});
    auto* counter = text->GetSceneObject()->AddComponent<CoinCounter>();
    counter->currencyText = text;
    app.Frame();
    struct Case { float v; const char* shown; };
    // Whole values must appear without a decimal point and 12.5 must keep its fraction, so a fixed
    // number of decimals would fail one or the other.
    for (Case c : {Case{12.0f, "12"}, Case{12.5f, "12.5"}, Case{0.0f, "0"}, Case{1500.0f, "1500"}}) {
        counter->SetValue(c.v);
        EXPECT_EQ(text->GetText(), c.shown);
    }
    counter->SetValue(3.0f, true);
    app.RunFrames(6);
    EXPECT_GT(text->GetTransform().LocalScale().x, 1.0f) << "a bumped set pulses";
}

TEST_F(KitTest, ManagerErrorsAndTutorialSwitching) {
    try {
        // Must run before the tree below is adopted, since afterwards an instance exists and
        // nothing is thrown.
        ProtoUIManager::Instance();
        FAIL() << "no manager in the scenes";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "You need to place 'ProtoUIManager' prefab into scene");
    }

    engine::SceneObject* root = app.CreateDetached("ProtoUI", nullptr, nullptr);
    auto* slide = app.CreateDetached("Slide", &root->GetTransform(), nullptr)->AddComponent<ScreenTutorialSlide>();
    auto* swipe = app.CreateDetached("Swipe", &root->GetTransform(), nullptr)->AddComponent<ScreenTutorialSwipe>();
    auto* fail = app.CreateDetached("Fail", &root->GetTransform(), nullptr)->AddComponent<ScreenFail>();
    auto* manager = root->AddComponent<ProtoUIManager>();
    int next = 0;
    // Declared after next, so the connection is dropped first and the handler never refers to a
    // dead counter.
    engine::ScopedConnection c = manager->onNextLevelEvent.Subscribe([&] { ++next; });
    // The tree is assembled detached and joins the app as a whole, so the manager has its child
    // screens when it becomes the instance and hides them.
    app.Adopt({root});
    EXPECT_EQ(&ProtoUIManager::Instance(), manager);
    EXPECT_FALSE(slide->GetSceneObject()->ActiveSelf()) << "hints and results start hidden";
    EXPECT_FALSE(fail->GetSceneObject()->ActiveSelf());

    manager->ShowTutorial(TutorialType::Slide);
    manager->ShowTutorial(TutorialType::Swipe);
    EXPECT_FALSE(slide->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(swipe->GetSceneObject()->ActiveSelf());
    // The cast makes a value with no screen behind it, which must be reported rather than ignored.
    EXPECT_THROW(manager->ShowTutorial(static_cast<TutorialType>(3)), std::out_of_range);

    manager->ShowLevelFailedScreen("tape ran out");
    EXPECT_TRUE(fail->GetSceneObject()->ActiveSelf());
    manager->NextButtonHit();
    EXPECT_FALSE(fail->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(next, 1);
}

}  // namespace
