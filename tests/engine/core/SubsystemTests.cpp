#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/App.h"

namespace {

// Counts its hooks; on a chosen hook of its first frame it registers more subsystems, as the ad
// callbacks' pump does when a callback needs a service that is not there yet.
struct Counting : engine::Subsystem {
    enum Hook { Begin, Upd, Fixed, AfterFixed, Late, Rend, End, HookCount };
    int calls[HookCount] = {};
    Hook addOn = HookCount;
    int addCount = 0;
    std::vector<Counting*>* added = nullptr;

    const char* Name() const override { return "Counting"; }
    void Hit(Hook h) {
        ++calls[h];
        if (h == addOn && addCount > 0) {
            for (int i = 0; i < addCount; ++i) added->push_back(engine::App::Current()->AddSubsystem<Counting>());
            addCount = 0;
        }
    }
    void BeginFrame() override { Hit(Begin); }
    void Update() override { Hit(Upd); }
    void FixedStep(float) override { Hit(Fixed); }
    void AfterFixedStep() override { Hit(AfterFixed); }
    void LateUpdate() override { Hit(Late); }
    void Render() override { Hit(Rend); }
    void EndFrame() override { Hit(End); }
};

TEST(Subsystems, OneAddedDuringAFrameHookJoinsFromTheNextWalkAndNobodyIsSkippedOrRepeated) {
    // Enough additions to make the list reallocate under the walk, on every hook of the frame.
    for (int hook = 0; hook < Counting::HookCount; ++hook) {
        SCOPED_TRACE(hook);
        engine::AppConfig cfg;
        cfg.fixedStep = 1.0f / 60.0f;
        cfg.fixedFrameTime = 1.0f / 60.0f;
        engine::App app(cfg);
        std::vector<Counting*> added;
        auto* first = app.AddSubsystem<Counting>();
        auto* adder = app.AddSubsystem<Counting>();
        auto* last = app.AddSubsystem<Counting>();
        adder->addOn = static_cast<Counting::Hook>(hook);
        adder->addCount = 40;
        adder->added = &added;

        app.Frame();
        for (Counting* s : {first, adder, last})
            for (int h = 0; h < Counting::HookCount; ++h) EXPECT_EQ(s->calls[h], 1) << "hook " << h;
        ASSERT_EQ(added.size(), 40u);
        for (Counting* s : added) {
            EXPECT_EQ(s->calls[hook], 0);  // not in the walk that added it
            for (int h = hook + 1; h < Counting::HookCount; ++h) EXPECT_EQ(s->calls[h], 1) << "hook " << h;
        }
        app.Frame();
        for (Counting* s : added) EXPECT_EQ(s->calls[Counting::End], hook == Counting::End ? 1 : 2);
        EXPECT_EQ(app.GetSubsystem<Counting>(), first);
    }
}

TEST(Subsystems, AFrameCallbackMayRegisterAnother) {
    engine::App app;
    int outer = 0, inner = 0;
    app.SetFrameCallback([&](float, float) {
        if (outer++ == 0)
            for (int i = 0; i < 20; ++i) app.SetFrameCallback([&](float, float) { ++inner; });
    });
    app.Frame();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    app.Frame();
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 20);
}

}  // namespace
