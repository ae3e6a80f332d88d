// Rescue stops as the player meets them: the offer screen over a stop with victims, its countdown,
// the refusal and the watched video, the victims' thanks, and the tape input the offer holds back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/ICoinsSpawner.h"
#include "enemies/IPlayerTarget.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Image.h"
#include "screens/rescue/RVStageView.h"
#include "src/screens/ScreensFixture.h"
#include "stages/IRVStageChangeListener.h"
#include "stages/SpeechBubble.h"
#include "stages/StageRV.h"
#include "stages/Victim.h"

namespace screenstest {
namespace {

// Fills the player's role without moving or taking damage. Nothing here sets isDead, so the rescue
// runs with a player who stays alive.
struct StandInPlayer : engine::Component, IPlayerTarget {
    engine::Event<> dead;
    bool isDead = false;
    void Hit() override {}
    bool IsDead() const override { return isDead; }
    engine::Event<>& DeadEvent() override { return dead; }
    void BeginMove() override {}
};

// Counts the calls instead of making coins, which lets a test tell no payout from one payout and
// from a repeated one.
struct CountedCoins : engine::Component, ICoinsSpawner {
    int spawned = 0;
    void Spawn() override { ++spawned; }
};

// Writes down every rescue moment it is told, in order.
struct Moments : engine::Component, IRVStageChangeListener {
    std::vector<std::string> seen;
    void OnStageComplete(StageRV*) override { seen.push_back("complete"); }
    void OnEnterStage(StageRV*) override { seen.push_back("enter"); }
    void OnPlayerAgreedToHelp(StageRV*) override { seen.push_back("agreed"); }
    void OnPlayerRefusedToHelp(StageRV*) override { seen.push_back("refused"); }
    void OnBeginWatchingRV() override { seen.push_back("watch"); }
    void OnCompleteWatchingRV() override { seen.push_back("watched"); }
};

// Boots the game, begins play and builds the offer screen, so a test only has to make a stop and
// trigger it. MakeStage appends to victims and coins in step, so one index means the same victim
// in both until one vector is cleared alone.
class RescueTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Boot(1);
        Model().BeginGame();
        app->CreateObject("Player")->AddComponent<StandInPlayer>();
        MakeView();
    }

    // The closing frame runs only after the counter, glow and both buttons are assigned, so the
    // view does not have its first update with references missing.
    void MakeView() {
        engine::SceneObject* root = ScreenRoot("Rescue");
        counter = AddText(root, "Counter");
        glow = engine::ui::CreateImage("Glow", ViewOf(root), {500, 200}, glm::vec4(1, 1, 0.5f, 0.8f));
        help = AddButton(root, "Help");
        refuse = AddButton(root, "Refuse");
        view = root->AddComponent<Views::RVStageView>();
        view->TextCounter = counter;
        view->Glow = glow;
        view->HelpButton = help;
        view->IgnoreButton = refuse;
        app->Frame();
    }

    // A rescue stop with `victims` victims (each with a balloon and coins) and a listener.
    template <class S = StageRV> S* MakeStage(int victims) {
        // The whole stop is put together detached and adopted in one go. Its components therefore
        // come alive with the listener and all victims already in the tree, and the frame
        // afterwards lets them settle before the test triggers the stop.
        engine::SceneObject* root = app->CreateDetached("Rescue", nullptr, nullptr);
        S* stage = root->template AddComponent<S>();
        moments = app->CreateDetached("Moments", &root->GetTransform(), nullptr)->AddComponent<Moments>();
        for (int i = 0; i < victims; ++i) {
            engine::SceneObject* v = app->CreateDetached("Victim", &root->GetTransform(), nullptr);
            v->GetTransform().SetPosition({2.0f * float(i), 0, 5});
            coins.push_back(v->AddComponent<CountedCoins>());
            auto* victim = v->AddComponent<Victim>();
            engine::SceneObject* b = app->CreateDetached("Bubble", &v->GetTransform(), nullptr);
            auto* bubble = b->AddComponent<SpeechBubble>();
            engine::SceneObject* bv = app->CreateDetached("View", &b->GetTransform(), nullptr);
            bubble->View = bv;
            bubble->TextField = bv->AddComponent<engine::TextMesh>();
            victim->SpeechBubble = bubble;
            // The parameter is a count that hides the member vector of the same name, hence the
            // explicit this.
            this->victims.push_back(victim);
        }
        app->Adopt({root});
        app->Frame();
        return stage;
    }

    // A closed balloon gives a fixed marker instead of its text, so text left over in a hidden
    // bubble cannot pass for a visible plea.
    std::string Balloon(int i) const {
        SpeechBubble* b = victims[size_t(i)]->SpeechBubble.Get();
        return b->IsShown() ? b->Text() : "(hidden)";
    }

    engine::Text* counter = nullptr;
    engine::Image* glow = nullptr;
    engine::Button *help = nullptr, *refuse = nullptr;
    Views::RVStageView* view = nullptr;
    Moments* moments = nullptr;
    std::vector<Victim*> victims;
    std::vector<CountedCoins*> coins;
};

// Follows a refusal from the offer to the player walking on: the stop completes without help, the
// balloons close and neither coins nor thanks follow.
TEST_F(RescueTest, RefusalCompletesAtOnceAndTheVictimsStayDownSilently) {
    StageRV* stage = MakeStage(2);
    EXPECT_EQ(Balloon(0), "(hidden)");
    stage->OnBeginTrigger();
    EXPECT_TRUE(view->IsVisible());
    EXPECT_EQ(view->TargetStage(), stage);
    EXPECT_EQ(Balloon(0), Victim::kPlea);
    // The plea is compared once with the constant and once with the literal words, so a change to
    // the constant alone is noticed.
    EXPECT_EQ(Balloon(1), "大神，救救我！");
    EXPECT_EQ(offers->offers.back(), "Rv Stage@1");

    Press(refuse);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_TRUE(stage->IsComplete());
    EXPECT_FALSE(stage->AgreedToHelp()) << "no confetti for a refused rescue";
    // Listeners hear of the refusal before the completion. Comparing the whole list also catches a
    // doubled or an extra report.
    EXPECT_EQ(moments->seen, (std::vector<std::string>{"enter", "refused", "complete"}));
    Seconds(0.3f);
    EXPECT_EQ(Balloon(0), "(hidden)") << "the plea goes quiet as the player walks on";
    EXPECT_EQ(Balloon(1), "(hidden)");
    // Seven seconds outlast the thanks, which take about six after a watched video, so a payout
    // that was only delayed would show up here.
    Seconds(7.0f);
    EXPECT_EQ(coins[0]->spawned + coins[1]->spawned, 0);
    EXPECT_EQ(Balloon(0), "(hidden)") << "nobody thanks a player who walked on";
    EXPECT_EQ(moments->seen.size(), 3u);
    EXPECT_EQ(provider->videos, 0);
}

// Follows the helped path, where completion has two stages: winning the fight only makes it
// pending, and the stop is complete once the victims have finished their thanks.
TEST_F(RescueTest, WatchedVideoMakesCompletionWaitForEveryVictimsThanks) {
    StageRV* stage = MakeStage(2);
    stage->OnBeginTrigger();
    Press(help);
    EXPECT_EQ(provider->videos, 1);
    EXPECT_TRUE(view->IsVisible()) << "the offer stays up until the video's result";
    EXPECT_TRUE(view->Processing());
    provider->Finish(true);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_FALSE(view->Processing()) << "after a watched video the fight starts at once";
    EXPECT_TRUE(stage->AgreedToHelp());
    // The agreement is reported before the end of the watching, and "complete" is absent because
    // the fight is still to come.
    EXPECT_EQ(moments->seen, (std::vector<std::string>{"enter", "watch", "agreed", "watched"}));
    Seconds(0.3f);
    EXPECT_EQ(Balloon(0), "(hidden)") << "a helped victim stops pleading";

    // The stop has no enemies: the fight is won as soon as the stage is told so.
    stage->OnComplete();
    EXPECT_TRUE(stage->PendingComplete());
    EXPECT_FALSE(stage->IsComplete());
    // Counted from OnComplete, there are no coins at 1.9 seconds, both victims have paid at 2.2,
    // the stage still waits at 5.7 and is complete at 6.3. The checks stand on either side of each
    // change instead of on it, so a frame of rounding does not matter.
    Seconds(1.9f);
    EXPECT_EQ(coins[0]->spawned, 0);
    Seconds(0.3f);
    EXPECT_EQ(coins[0]->spawned, 1) << "coins drop at the second step of the thanks";
    EXPECT_EQ(coins[1]->spawned, 1);
    EXPECT_EQ(Balloon(0), "谢谢你");
    Seconds(3.5f);
    EXPECT_FALSE(stage->IsComplete());
    Seconds(0.6f);
    EXPECT_TRUE(stage->IsComplete());
    EXPECT_TRUE(victims[0]->AllDone() && victims[1]->AllDone());
    EXPECT_EQ(coins[0]->spawned, 1) << "each victim thanks once";
}

// A video that was not earned, or never came, is a refusal; a result that arrives after the player
// refused changes nothing.
TEST_F(RescueTest, VideoNotShownTakesTheRefusalPath) {
    struct Case {
        const char* name;
        bool ready;
        bool earned;
    };
    // The cases part at the help button. A ready video opens and its unearned result refuses by
    // itself; with no video ready the offer stays up and the test has to press refuse. Both must
    // end in the same state, checked below the branch.
    for (Case c : {Case{"closed without reward", true, false}, Case{"no video ready", false, false}}) {
        SCOPED_TRACE(c.name);
        // Clearing makes victims[0] this round's victim. Otherwise the second round would look at
        // the one left from the first.
        victims.clear();
        provider->videoReady = c.ready;
        provider->videos = 0;
        StageRV* stage = MakeStage(1);
        stage->OnBeginTrigger();
        Press(help);
        if (c.ready) {
            provider->Finish(c.earned);
        } else {
            EXPECT_EQ(provider->videos, 0);
            EXPECT_TRUE(view->IsVisible()) << "the offer waits for a button";
            EXPECT_FALSE(stage->IsComplete());
            Press(refuse);
        }
        EXPECT_TRUE(stage->IsComplete());
        EXPECT_FALSE(stage->AgreedToHelp());
        EXPECT_FALSE(view->IsVisible());
        EXPECT_TRUE(view->Processing()) << "tape input waits a second after a refusal";
        // A little more than the one second of waiting, so the check does not fall on the very
        // frame the hold ends.
        Seconds(1.1f);
        EXPECT_FALSE(view->Processing());
        // The provider is made ready again and reports an earned video although the stop is
        // already settled. Neither the stage nor its victim may change its answer.
        provider->videoReady = true;
        provider->Finish(true);
        EXPECT_FALSE(stage->AgreedToHelp()) << "a late video helps nobody";
        EXPECT_EQ(victims[0]->Helped(), false);
    }
}

// Records each change of the counter's text over several seconds, which checks the order, the end
// at 0 and that no value is skipped or repeated.
TEST_F(RescueTest, CounterCountsDownEachSecondAndPopsAtEachChange) {
    StageRV* stage = MakeStage(1);
    stage->OnBeginTrigger();
    const glm::vec3 rest = counter->GetTransform().LocalScale();
    EXPECT_EQ(counter->GetText(), "5");
    std::vector<std::string> shown{counter->GetText()};
    float biggest = 0.0f;
    // These 420 frames are seven seconds at sixty frames a second, past the five the count needs,
    // so a step below 0 or a time-out would have time to appear.
    for (int i = 0; i < 7 * 60; ++i) {
        app->Frame();
        if (shown.back() != counter->GetText()) {
            shown.push_back(counter->GetText());
            // The scale is read in the same frame as the new text and taken relative to the
            // resting size, so a result of 1.3 means thirty percent larger whatever scale the
            // counter was built with.
            biggest = std::max(biggest, counter->GetTransform().LocalScale().x / rest.x);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    EXPECT_GT(biggest, 1.3f) << "each new second pops the number";
    EXPECT_TRUE(view->IsVisible()) << "no time-out: the offer waits for an answer";
}

// With nobody to save there is nothing to ask, so the trigger itself completes the stop and no
// video is requested.
TEST_F(RescueTest, RescueWithoutVictimsCompletesAtOnceWithoutAnOffer) {
    StageRV* stage = MakeStage(0);
    stage->OnBeginTrigger();
    EXPECT_TRUE(stage->IsComplete());
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(provider->videos, 0);
}

// The bad value is set after the view has already run a frame, so a check made only at creation
// would miss it. The default of 5 must reach both the shown text and the field itself.
TEST_F(RescueTest, BadSkipTimeCountsTheDefault) {
    view->SkipTime = -3;
    MakeStage(1)->OnBeginTrigger();
    EXPECT_EQ(counter->GetText(), "5");
    EXPECT_EQ(view->SkipTime, 5);
}

}  // namespace
}  // namespace screenstest

// ---- the machines ----------------------------------------------------------------------------

#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "src/tape/TapeTestUtil.h"
#include "props/Destroyable.h"
#include "stages/CoilStageRV.h"
#include "stages/PressRV.h"
#include "stages/PressStageRV.h"

namespace screenstest {
namespace {

// Adds the tape side to the rescue fixture: bodies to hold, strips in a fake world, and reports
// handed straight to a listener. No strip has to be thrown or to land, so a test decides exactly
// which bodies each report names.
class MachineTest : public RescueTest {
protected:
    TapeRigidbody* Body(const char* name, engine::Transform* parent, bool flashable = true) {
        engine::SceneObject* o = app->CreateDetached(name, parent, nullptr);
        auto* rb = o->AddComponent<engine::Rigidbody>();
        // Kinematic and without gravity, a body stays where it was put unless the machine under
        // test moves or frees it.
        rb->SetIsKinematic(true);
        rb->SetUseGravity(false);
        // Each flashable body gets a material of its own, so changing one body's colour cannot
        // show on another.
        if (flashable) o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>("Character"));
        return rb;
    }
    Tape* NewTape() { return tapetest::MakeTape(*app, world, skin); }
    // What a strip holding `bodies` reports to a listener.
    static void Report(ITapeAttachListener& l, Tape* tape, std::vector<TapeRigidbody*> bodies) {
        // The list is passed on as given, repeats included, and the second argument is left empty.
        // The tape is what tells one strip from another across several reports.
        std::vector<TapeBodyRef> all;
        for (auto* b : bodies) all.emplace_back(b);
        l.OnTapeAttached(all, {}, tape);
    }
    // Answers the offer: true watches the video.
    void Answer(bool watch) {
        if (!watch) {
            Press(refuse);
            return;
        }
        Press(help);
        // Pressing help only starts the video; the agreement comes with its result, so both steps
        // are needed to reach the fight.
        provider->Finish(true);
    }

    std::shared_ptr<tapetest::FakeWorld> world = std::make_shared<tapetest::FakeWorld>();
    tapetest::Skin skin;
};

// Plain pointers to the pieces a test touches. The objects belong to the adopted scene, so the
// struct must not outlive it.
struct PressParts {
    PressStageRV* stage;
    PressRV* press;
    TapeRigidbody* ram;
    TapeRigidbody* anchor;
};

class PressTest : public MachineTest {
protected:
    PressParts MakePress(int snapsToStop = 3) {
        engine::SceneObject* root = app->CreateDetached("PressStop", nullptr, nullptr);
        auto* stage = root->AddComponent<PressStageRV>();
        engine::SceneObject* v = app->CreateDetached("Victim", &root->GetTransform(), nullptr);
        victims.push_back(v->AddComponent<Victim>());
        engine::SceneObject* p = app->CreateDetached("Press", &root->GetTransform(), nullptr);
        auto* press = p->AddComponent<PressRV>();
        TapeRigidbody* ram = Body("Ram", &p->GetTransform());
        ram->GetTransform().SetLocalPosition({0, 3, 0});
        press->Kernel = ram->GetSceneObject();
        press->SnapsToStop = snapsToStop;
        // Two units in ten seconds with linear easing make 0.2 units a second, the same at every
        // point of the stroke. The ram starts at local height 3, so a full stroke would end at 1.
        press->Duration = 10.0f;
        press->MoveDistance = 2.0f;
        press->MoveEase = engine::EaseType::Linear;
        TapeRigidbody* anchor = Body("Pillar", &root->GetTransform(), false);
        app->Adopt({root});
        app->Frame();
        return {stage, press, ram, anchor};
    }
    float RamY(const PressParts& p) { return p.ram->GetTransform().LocalPosition().y; }
};

// Goes through the conditions for a snap one at a time: the ram must be held, something else must
// be held with it, the strip must be new and the ram must not be flashing.
TEST_F(PressTest, OnlyNewStripsHoldingTheRamToSomethingCountAndNotDuringAFlash) {
    PressParts p = MakePress(3);
    p.stage->OnBeginTrigger();
    Answer(true);
    Tape* a = NewTape();
    Tape* b = NewTape();
    Report(*p.press, a, {p.ram});
    EXPECT_EQ(p.press->Snaps(), 0) << "a strip on the ram alone holds it to nothing";
    Report(*p.press, a, {p.anchor});
    EXPECT_EQ(p.press->Snaps(), 0) << "nor one that misses the ram";
    Report(*p.press, a, {p.ram, p.anchor});
    EXPECT_EQ(p.press->Snaps(), 1);
    // Strip b is turned away only because of the flash and must not be remembered as used, since
    // the same strip has to count when it reports again below.
    Report(*p.press, b, {p.ram, p.anchor});
    EXPECT_EQ(p.press->Snaps(), 1) << "a strip landing while the ram flashes is not counted at that report";
    Seconds(0.4f);
    // The flash is over by now, so only the strip's identity can reject this report. The anchor
    // listed twice shows that more contacts do not make an old strip new.
    Report(*p.press, a, {p.ram, p.anchor, p.anchor});
    EXPECT_EQ(p.press->Snaps(), 1) << "the same strip reporting again";
    Report(*p.press, b, {p.ram, p.anchor});
    EXPECT_EQ(p.press->Snaps(), 2) << "the later report of the same strip counts once the flash is over";
}

// Follows the ram through its three rates: full, reduced after one snap, and zero both during the
// video and after the last snap.
TEST_F(PressTest, RamSlowsWithEachSnapHoldsStillDuringTheVideoAndStopsAtTheLast) {
    PressParts p = MakePress(2);
    p.stage->OnBeginTrigger();
    const float top = RamY(p);
    // One second at the full rate gives a measured baseline, which the reduced rate is later
    // compared with.
    Seconds(1.0f);
    const float fresh = top - RamY(p);
    EXPECT_NEAR(fresh, 0.2f, 0.03f) << "a tenth of the 2-unit stroke per second";

    Press(help);  // the video starts
    const float held = RamY(p);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(RamY(p), held) << "the press holds still while the video plays";
    // The strip reports while the video plays and again after it. The first report must leave no
    // trace, or the second would be dismissed as a repeat.
    Tape* a = NewTape();
    Report(*p.press, a, {p.ram, p.anchor});
    EXPECT_EQ(p.press->Snaps(), 0) << "no counting during the video";
    provider->Finish(true);

    Report(*p.press, a, {p.ram, p.anchor});
    EXPECT_EQ(p.press->Snaps(), 1);
    float before = RamY(p);
    Seconds(1.0f);
    // The rate drops by the share of snaps made. One of the two needed leaves half, about 0.1
    // units in this second.
    EXPECT_NEAR(before - RamY(p), fresh * 0.5f, 0.03f) << "half the rate after one of two snaps";

    Seconds(0.5f);
    // One and a half seconds have passed since the first snap, well beyond the flash, so this new
    // strip counts at its first report.
    Report(*p.press, NewTape(), {p.ram, p.anchor});
    EXPECT_EQ(p.press->Snaps(), 2);
    EXPECT_FALSE(p.press->Active());
    EXPECT_TRUE(p.stage->PendingComplete()) << "neutralised: the victims thank the player next";
    before = RamY(p);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(RamY(p), before);
    // With the second before it this makes seven, more than the thanks need before the stage
    // completes.
    Seconds(6.0f);
    EXPECT_TRUE(p.stage->IsComplete());
}

// Refusing passes the stop but leaves the press pressing; it can still be stopped.
TEST_F(PressTest, RefusalLeavesThePressRunning) {
    // One snap is enough to stop this press, so the single report at the end both counts and
    // switches it off, even though the stage completed long before.
    PressParts p = MakePress(1);
    p.stage->OnBeginTrigger();
    Answer(false);
    EXPECT_TRUE(p.stage->IsComplete());
    const float y = RamY(p);
    Seconds(0.5f);
    EXPECT_LT(RamY(p), y);
    Report(*p.press, NewTape(), {p.ram, p.anchor});
    EXPECT_FALSE(p.press->Active());
}

class CoilTest : public MachineTest {
protected:
    void MakeCoil(int snapsToStop, bool anchors = true) {
        engine::SceneObject* root = app->CreateDetached("CoilStop", nullptr, nullptr);
        stage = root->AddComponent<CoilStageRV>();
        engine::SceneObject* v = app->CreateDetached("Victim", &root->GetTransform(), nullptr);
        victims.push_back(v->AddComponent<Victim>());
        coil = Body("Coil", &root->GetTransform());
        // Body makes everything kinematic. Clearing that here means a coil found kinematic after
        // the first frame was stopped by the stage and not by the fixture.
        coil->SetIsKinematic(false);
        coil->SetDrag(0.1f);
        left = Body("Left", &root->GetTransform(), false);
        right = Body("Right", &root->GetTransform(), false);
        stage->Coil = coil;
        // Leaving the list empty makes a stop whose coil cannot be pinned to anything, the case in
        // which it must not be let go.
        if (anchors) stage->StopBodies = {left, right};
        stage->SnapsToStop = snapsToStop;
        app->Adopt({root});
        app->Frame();
    }
    CoilStageRV* stage = nullptr;
    TapeRigidbody *coil = nullptr, *left = nullptr, *right = nullptr;
};

// Covers the coil from hanging still, through its release and the pause for the video, to being
// frozen by the third strip.
TEST_F(CoilTest, EachPinAddsDragAndTheLastFreezesTheCoil) {
    MakeCoil(3);
    EXPECT_TRUE(coil->IsKinematic()) << "hung still until the player arrives";
    stage->OnBeginTrigger();
    EXPECT_FALSE(coil->IsKinematic()) << "it drops and swings once the stop begins";
    Press(help);
    EXPECT_TRUE(coil->IsKinematic()) << "held during the video";
    provider->Finish(true);
    EXPECT_FALSE(coil->IsKinematic());

    Tape* a = NewTape();
    Report(*stage, a, {left, right});
    EXPECT_EQ(stage->Snaps(), 0) << "anchors alone do not pin the coil";
    Report(*stage, a, {coil});
    EXPECT_EQ(stage->Snaps(), 0) << "nor the coil alone";
    Report(*stage, a, {coil, right});
    // The same strip now also reaches the second anchor, which must not count as another pin.
    Report(*stage, a, {coil, right, left});
    EXPECT_EQ(stage->Snaps(), 1) << "one strip counts once";
    // The coil starts with a drag of 0.1 and each pin adds 1, giving 1.1 here and 2.1 after the
    // next strip.
    EXPECT_FLOAT_EQ(coil->Drag(), 1.1f);
    // No time passes between these reports. The press would turn a strip away during its flash,
    // but the coil has no such wait.
    Report(*stage, NewTape(), {left, coil});
    EXPECT_EQ(stage->Snaps(), 2) << "counted even while the coil still flashes";
    EXPECT_FLOAT_EQ(coil->Drag(), 2.1f);
    EXPECT_FALSE(stage->PendingComplete());
    Report(*stage, NewTape(), {coil, left});
    EXPECT_EQ(stage->Snaps(), 3);
    EXPECT_TRUE(coil->IsKinematic()) << "frozen in place";
    EXPECT_FALSE(stage->IsActive());
    EXPECT_TRUE(stage->PendingComplete());
    // A fourth strip meets a coil that is already frozen, and the count must stay at three.
    Report(*stage, NewTape(), {coil, left});
    EXPECT_EQ(stage->Snaps(), 3);
}

// Refusing is the shortest way to a completed stop. The crate must then be disabled, and even a
// hit of 500 has to return false.
TEST_F(CoilTest, CompletionStopsTheStopsBreakablesTakingDamage) {
    MakeCoil(1);
    auto* crate = app->CreateObject("Crate", &stage->GetTransform())->AddComponent<Destroyable>();
    stage->OnBeginTrigger();
    Answer(false);
    EXPECT_FALSE(crate->IsEnabled);
    EXPECT_FALSE(crate->Hit(500.0f));
}

// Beginning the stop normally frees the coil. Without anchors it could swing with no way to win,
// so it must remain kinematic.
TEST_F(CoilTest, CoilWithoutAnchorsStaysStill) {
    MakeCoil(2, false);
    stage->OnBeginTrigger();
    EXPECT_TRUE(coil->IsKinematic());
}

}  // namespace
}  // namespace screenstest

#include "props/Balloon.h"
#include "stages/ChainSawRV.h"
#include "stages/ChainsawStageRV.h"

namespace screenstest {
namespace {

// Builds a stop where a strip counts when it ties a balloon to the beam, and where the saw comes
// down more slowly with each one that does.
class ChainsawTest : public MachineTest {
protected:
    void MakeSaw(int snapsToStop) {
        engine::SceneObject* root = app->CreateDetached("SawStop", nullptr, nullptr);
        stage = root->AddComponent<ChainsawStageRV>();
        engine::SceneObject* v = app->CreateDetached("Victim", &root->GetTransform(), nullptr);
        victims.push_back(v->AddComponent<Victim>());
        TapeRigidbody* sawBody = Body("Saw", &root->GetTransform());
        // The saw starts at height 4 and is set to reach 1 over three seconds, so it is still in
        // the air when the video interrupts it.
        sawBody->GetTransform().SetPosition({0, 4, 5});
        saw = sawBody->GetSceneObject()->AddComponent<ChainSawRV>();
        saw->TargetHeight = 1.0f;
        saw->MoveDuration = 3.0f;
        for (int i = 0; i < 2; ++i) {
            balloons[i] = Body(i ? "BalloonR" : "BalloonL", &root->GetTransform());
            // The fixture inherits a method called Balloon, which hides the class of that name, so
            // the leading :: is needed to reach the component.
            balloons[i]->GetSceneObject()->AddComponent<::Balloon>();
        }
        anchor = Body("Beam", &root->GetTransform(), false);
        // The stage is handed the saw, the beam and the number of snaps; none of these fields
        // names the balloons.
        stage->ChainSaw = saw;
        stage->StopBodies = {anchor};
        stage->SnapsToStop = snapsToStop;
        app->Adopt({root});
        app->Frame();
    }
    float SawY() const { return saw->GetTransform().Position().y; }
    ChainsawStageRV* stage = nullptr;
    ChainSawRV* saw = nullptr;
    TapeRigidbody* balloons[2] = {nullptr, nullptr};
    TapeRigidbody* anchor = nullptr;
};

// Checks the pause for the video first, then three new strips that each lower the speed, and last
// that the stopped saw stays put while the victims give thanks.
TEST_F(ChainsawTest, EachBalloonTiedToAnAnchorSlowsTheSawUntilTheLastStopsIt) {
    MakeSaw(3);
    stage->OnBeginTrigger();
    EXPECT_TRUE(saw->Moving()) << "the saw comes down while the offer shows";
    Press(help);
    const float held = SawY();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(SawY(), held) << "held still during the video";
    EXPECT_TRUE(balloons[0]->IsKinematic());
    provider->Finish(true);
    EXPECT_FALSE(balloons[0]->IsKinematic()) << "the balloons float again after the video";
    EXPECT_FLOAT_EQ(saw->Speed, 1.0f);

    // Both balloons on one strip still lack an anchor, so tying them to each other must not slow
    // the saw.
    Report(*stage, NewTape(), {balloons[0], balloons[1]});
    Report(*stage, NewTape(), {anchor});
    EXPECT_EQ(stage->Snaps(), 0) << "balloons alone or an anchor alone never count";
    // Each snap removes a third of the full speed: 1 - 1/3, then 1 - 2/3, then 1 - 3/3, which is
    // the stop.
    const std::vector<float> speeds{2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    Tape* first = nullptr;
    for (size_t i = 0; i < speeds.size(); ++i) {
        Tape* t = NewTape();
        if (!first) first = t;
        // The index runs 0, 1, 0, so the third strip returns to the first balloon. A balloon may
        // count more than once as long as the strip is new.
        Report(*stage, t, {balloons[i % 2], anchor});
        // The very first strip reports again in every round, in the last one after two newer
        // strips, so remembering only the latest strip would not be enough. It also holds both
        // balloons now, which must not count either.
        Report(*stage, first, {balloons[0], anchor, balloons[1]});
        EXPECT_EQ(stage->Snaps(), int(i) + 1) << "the same strip reporting again counts once";
        EXPECT_NEAR(saw->Speed, speeds[i], 1e-5f);
        if (i + 1 < speeds.size()) EXPECT_FALSE(stage->PendingComplete());
    }
    EXPECT_TRUE(stage->PendingComplete()) << "stopped: now the victims thank the player";
    EXPECT_FALSE(stage->IsComplete());
    const float stopped = SawY();
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(SawY(), stopped);
    // Together with the second above, 6.5 seconds have passed since the last snap, a little more
    // than the thanks take.
    Seconds(5.5f);
    EXPECT_TRUE(stage->IsComplete());
}

}  // namespace
}  // namespace screenstest
