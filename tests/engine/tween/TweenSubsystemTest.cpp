/*
 * Runs tweens through whole application frames instead of stepping the manager by hand. A routine
 * waiting on a tween has to resume once that tween ends, and a tween linked to a component has to
 * stop writing after the component's object is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/tween/TweenSubsystem.h"

namespace {

struct Host : engine::Component {};

TEST(TweenSubsystem, FrameLoopDrivesTweensRoutinesAwaitThemAndOwnersEndThem) {
    engine::App app;
    engine::TweenSubsystem::Ensure();
    auto* host = app.CreateObject("H")->AddComponent<Host>();
    float value = 0.0f;
    auto t = engine::TweenManager::Instance()
                 .To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f)
                 .SetEase(engine::EaseType::Linear)
                 .SetLink(engine::LinkTo(host));
    bool resumed = false;
    auto waiter = [](engine::Tween tw, bool* flag) -> engine::Routine {
        co_await engine::WaitForTween(tw);
        *flag = true;
    };
    host->StartRoutine(waiter(t, &resumed));
    // At about 1/60 s a frame, 15 frames cover half of the 0.5 s tween. The tolerance of 0.05 is
    // roughly one and a half frames of movement.
    for (int i = 0; i < 15; ++i) app.Frame();
    EXPECT_NEAR(value, 0.5f, 0.05f);
    EXPECT_FALSE(resumed);
    for (int i = 0; i < 20; ++i) app.Frame();
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_TRUE(resumed);

    // A tween linked to an owner that dies stops touching its target.
    float other = 0.0f;
    engine::TweenManager::Instance()
        .To<float>([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f)
        .SetLink(engine::LinkTo(host));
    app.Frame();
    app.Destroy(host->GetSceneObject());
    app.Frame();
    float frozen = other;
    for (int i = 0; i < 10; ++i) app.Frame();
    EXPECT_EQ(other, frozen);
}

}  // namespace
