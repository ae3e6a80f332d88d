/*
 * Drives stages, rescue stops, boss and gun stages, speech bubbles and pickups through small
 * scenes built by hand, and checks when each begins, wakes its enemies, completes or fails. A
 * stage tree is built detached, adopted, given a frame to start up, and then pushed along by
 * direct calls such as OnBeginTrigger, Bound and Kill. The fixtures stack up: a shared log in the
 * base one keeps events and listener calls in one sequence, and the derived ones add an offer view
 * or a shop. Fake views stand in for the screens, so the test itself gives the player's answers.
 * Delays are checked from both sides, once shortly before they run out and once shortly after.
 */
#include <gtest/gtest.h>

#include "economy/controllers/ShopController.h"
#include "economy/models/InventoryModel.h"
#include "economy/models/ItemModel.h"
#include "screens/TextShadow.h"
#include "src/enemies/EnemyFixture.h"
#include "engine/render/TextMesh.h"
#include "stages/IGunUnlockView.h"
#include "stages/IRVOfferView.h"
#include "stages/IStageChangeListener.h"
#include "stages/PowerUp.h"
#include "stages/Stage.h"
#include "stages/StageBoss.h"
#include "stages/StageFinished.h"
#include "stages/StageGun.h"
#include "stages/StageRV.h"
#include "stages/SpeechBubble.h"
#include "stages/Victim.h"
#include "stages/ITutorialStep2View.h"
#include "stages/TutorialStep2Stage.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"

using namespace enemytest;

namespace {
const glm::vec3 kForward{0, 0, 1};

// One log for both the stage's events and its listeners, so a single comparison checks what was
// called, how often and in which order.
struct Recorder {
    std::vector<std::string> calls;
};

// MakeStage hangs this on a child of the stage, so a call here shows that listeners below the
// stage's root are told. The log pointer has to be set before the stage can complete, since it is
// used without a check.
struct Listener : engine::Component, IStageChangeListener {
    Recorder* rec = nullptr;
    void OnStageComplete(Stage*) override { rec->calls.push_back("listener"); }
};

// Counts failures in place of whatever Stage does in OnFail, as the base version is not called.
struct CountingStage : Stage {
    int fails = 0;
    void OnFail() override { ++fails; }
};

// Showing raises the visible flag, and nothing here lowers it: the test closes the screen itself
// by clearing the flag, after choosing whether the video was rewarded.
struct FakeUnlockView : engine::Component, IGunUnlockView {
    std::shared_ptr<Models::ItemModel> unlock;
    bool visible = false;
    bool rewarded = false;
    int shows = 0;
    void SetUnlock(std::shared_ptr<Models::ItemModel> item) override { unlock = std::move(item); }
    void ShowView() override {
        visible = true;
        ++shows;
    }
    bool IsVisible() const override { return visible; }
    bool IsRewarded() const override { return rewarded; }
};
}  // namespace

// Base fixture for the stage tests: builds a stage with its enemies and a listener, and logs what
// they report.
class StageTest : public EnemyTest {
protected:
    // A stage with `count` enemies in a row in front of the player.
    template <class S = CountingStage> S* MakeStage(int count, std::vector<Built<Enemy>>* out = nullptr) {
        // The root stays detached until its listener and enemies are below it, so the stage enters
        // the scene with its tree complete.
        engine::SceneObject* root = app.CreateDetached("Stage", nullptr, nullptr);
        S* stage = root->template AddComponent<S>();
        auto* l = app.CreateDetached("Door", &root->GetTransform(), nullptr)->AddComponent<Listener>();
        l->rec = &rec;
        for (int i = 0; i < count; ++i) {
            // Enemies stand two units apart along x: a count of 3 puts them at 0, 2 and 4.
            auto b = Make({2.0f * float(i), 0, 0}, &root->GetTransform(), nullptr, false);
            if (out) out->push_back(b);
        }
        app.Adopt({root});
        auto c1 = stage->OnCompleteEvent.Subscribe([this](Stage*) { rec.calls.push_back("complete"); });
        auto c2 = stage->OnBeginEvent.Subscribe([this](Stage*) { rec.calls.push_back("begin"); });
        // Handed over to the fixture because the subscriptions must last beyond this function, for
        // the whole test.
        connections.push_back(std::move(c1));
        connections.push_back(std::move(c2));
        return stage;
    }
    Recorder rec;
    // Declared after the log and therefore destroyed before it, so the connections are gone by the
    // time the log their callbacks write to goes.
    std::vector<engine::ScopedConnection> connections;
};

TEST_F(StageTest, FirstBindWakesTheOthersAtOnceAndTheBoundOneHalfASecondLater) {
    std::vector<Built<Enemy>> e;
    Stage* stage = MakeStage(3, &e);
    Frames(1);
    stage->OnBeginTrigger();
    EXPECT_EQ(rec.calls, std::vector<std::string>{"begin"});
    EXPECT_EQ(stage->Enemies().size(), 3u);

    // The middle enemy is bound, so the wake-up has to reach both the one before it and the one
    // after it in the list.
    e[1].enemy->Bound(kForward);
    EXPECT_EQ(e[0].enemy->GetState(), Enemy::State::MoveToPlayer);
    EXPECT_EQ(e[2].enemy->GetState(), Enemy::State::MoveToPlayer);
    EXPECT_EQ(e[1].enemy->GetState(), Enemy::State::Idle);
    // The two waits bracket the half second: still idle after 0.44 s, moving after 0.54 s in all.
    Seconds(0.44f);
    EXPECT_EQ(e[1].enemy->GetState(), Enemy::State::Idle);
    Seconds(0.1f);
    EXPECT_EQ(e[1].enemy->GetState(), Enemy::State::MoveToPlayer);
}

TEST_F(StageTest, LastKillCompletesOnceThenTellsTheListeners) {
    std::vector<Built<Enemy>> e;
    Stage* stage = MakeStage(3, &e);
    Frames(1);
    stage->OnBeginTrigger();
    // Drops the "begin" entry, so that the comparison below holds the completion alone.
    rec.calls.clear();
    e[0].enemy->Kill(kForward);
    e[1].enemy->Kill(kForward);
    EXPECT_FALSE(stage->IsComplete());
    ASSERT_TRUE(stage->GetLookPoint().has_value());
    EXPECT_EQ(*stage->GetLookPoint(), e[2].root->GetTransform().Position()) << "looks at the one left alive";

    e[2].enemy->Kill(kForward);
    EXPECT_TRUE(stage->IsComplete());
    // The order matters: subscribers of the event hear of the completion before the listener
    // components do.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"complete", "listener"}));
    EXPECT_FALSE(stage->GetLookPoint().has_value());
    // Both ways into completion are called again by hand; a second entry in the log would mean
    // that the stage had completed twice.
    stage->OnComplete();
    stage->OnEnemyKilled(e[2].enemy);
    EXPECT_EQ(rec.calls.size(), 2u) << "completion is final";
}

// Enemies killed before the player arrives (an explosion) complete the stage at once; reaching it
// later neither begins nor completes it again.
TEST_F(StageTest, StageWhoseEnemiesDiedEarlyCompletesWithoutBeginning) {
    std::vector<Built<Enemy>> e;
    Stage* stage = MakeStage(2, &e);
    Frames(1);
    for (auto& b : e) b.enemy->Kill(kForward);
    EXPECT_TRUE(stage->IsComplete());
    stage->OnBeginTrigger();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"complete", "listener"}));

    // With no enemy there is no kill to complete the stage, so arriving has to do it, again
    // without a "begin".
    Stage* empty = MakeStage(0);
    // Cleared before the first frame, so a completion at start-up would be logged too: exactly one
    // is expected from start-up and arrival together.
    rec.calls.clear();
    Frames(1);
    empty->OnBeginTrigger();
    EXPECT_TRUE(empty->IsComplete());
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"complete", "listener"}));
}

TEST_F(StageTest, FailsOnlyWhileRunning) {
    struct Case {
        const char* name;
        bool killFirst, begin, killAfter;
        int fails;
    };
    // The player dies at the end of each case. The flags say what happened to the stage's single
    // enemy before and after the player's arrival, and the stage fails just in the case where it
    // has begun and is not yet complete.
    for (Case c : {Case{"not begun", false, false, false, 0}, Case{"running", false, true, false, 1},
                   Case{"complete", false, true, true, 0}, Case{"complete before it began", true, true, false, 0}}) {
        // The player is shared by the cases and died in the one before, so he is revived before
        // the next stage is built.
        player->dead = false;
        std::vector<Built<Enemy>> e;
        auto* stage = MakeStage(1, &e);
        Frames(1);
        if (c.killFirst) e[0].enemy->Kill(kForward);
        if (c.begin) stage->OnBeginTrigger();
        if (c.killAfter) e[0].enemy->Kill(kForward);
        player->Die();
        EXPECT_EQ(stage->fails, c.fails) << c.name;
    }
}

namespace {
// Remembers which stop made the offer and answers nothing; the tests accept or refuse by calling
// the stage directly.
struct FakeOfferView : engine::Component, IRVOfferView {
    StageRV* shownFor = nullptr;
    void Show(StageRV* stage) override { shownFor = stage; }
};
}  // namespace

// Adds an offer view and a builder for rescue stops, which have a victim and a balloon besides
// their enemies.
class RescueStopTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        // Put in the scene before a stop is built, so the view is already there when the stop
        // starts up.
        offer = app.CreateObject("Offer")->AddComponent<FakeOfferView>();
    }
    // A rescue stop of `count` enemies in a row and one victim with a balloon.
    StageRV* MakeRescueStop(int count, std::vector<Built<Enemy>>& e) {
        engine::SceneObject* root = app.CreateDetached("Rescue", nullptr, nullptr);
        auto* stage = root->AddComponent<StageRV>();
        for (int i = 0; i < count; ++i) e.push_back(Make({2.0f * float(i), 0, 0}, &root->GetTransform(), nullptr, false));
        engine::SceneObject* v = app.CreateDetached("Victim", &root->GetTransform(), nullptr);
        auto* victim = v->AddComponent<Victim>();
        engine::SceneObject* b = app.CreateDetached("Bubble", &v->GetTransform(), nullptr);
        // Kept in the fixture, so after a second call it refers to the balloon of the newest stop.
        bubble = b->AddComponent<SpeechBubble>();
        bubble->View = app.CreateDetached("View", &b->GetTransform(), nullptr);
        bubble->TextField = bubble->View->AddComponent<engine::TextMesh>();
        victim->SpeechBubble = bubble;
        app.Adopt({root});
        // Just the begin event is logged for a rescue stop; its completion leaves no entry and has
        // to be read from IsComplete.
        auto c = stage->OnBeginEvent.Subscribe([this](Stage*) { rec.calls.push_back("begin"); });
        connections.push_back(std::move(c));
        // The start-up frame is run here, so callers get a stage that is ready for OnBeginTrigger
        // or an early kill.
        Frames(1);
        return stage;
    }
    FakeOfferView* offer = nullptr;
    SpeechBubble* bubble = nullptr;
};

// A rescue stop whose enemies a strip reached on the walk there: they wait through the offer and
// the video; after a refusal nobody of the stop ever comes for the player, even one that was
// already at him, and even when strips hit them afterwards.
TEST_F(RescueStopTest, EnemiesFightOnlyForAPlayerWhoAgreedToHelp) {
    // The refusal comes first and the agreement second, each with a new stop but the same player,
    // whose hits and position therefore have to be reset.
    for (bool agrees : {false, true}) {
        SCOPED_TRACE(agrees ? "helps" : "refuses");
        player->hits = 0;
        std::vector<Built<Enemy>> e;
        StageRV* stage = MakeRescueStop(2, e);
        e[0].enemy->Bound(kForward);  // on the walk there
        // Twice the half second after which a bound enemy of a plain stage sets off, so a wake-up
        // left pending by the strip would show in the checks below.
        Seconds(1.0f);
        stage->OnBeginTrigger();
        ASSERT_EQ(offer->shownFor, stage);
        Seconds(1.0f);
        for (auto& x : e) EXPECT_EQ(x.enemy->GetState(), Enemy::State::Idle) << "calm while the offer is up";

        if (agrees) {
            stage->OnBeginWatchingRV();
            Seconds(1.0f);
            EXPECT_EQ(e[1].enemy->GetState(), Enemy::State::Idle) << "calm while the video plays";
            stage->PlayerAgreedToHelp();
            // The enemies wake within these calls: their state is checked with no frame in
            // between.
            stage->OnCompleteWatchingRV();
            for (auto& x : e) EXPECT_EQ(x.enemy->GetState(), Enemy::State::MoveToPlayer);
            EXPECT_FALSE(stage->IsComplete());
        } else {
            // However one got there, an enemy already at the player calms down at the refusal.
            e[1].enemy->SetState(Enemy::State::Attack);
            stage->PlayerRefusedToHelp();
            stage->OnCompleteWatchingRV();
            EXPECT_TRUE(stage->IsComplete());
            // Brings the player right up to the enemies, at z = 1 while they stand at z = 0, so
            // that distance cannot be what keeps them calm.
            player->GetTransform().SetPosition({0, 0, 1.0f});
            e[1].enemy->Bound(kForward);  // a strip thrown while walking on
            Seconds(1.5f);
            for (auto& x : e) {
                EXPECT_EQ(x.enemy->GetState(), Enemy::State::Idle);
                EXPECT_FALSE(x.animator->GetBool("Attack"));
                // Fires the hit by hand, as an attack animation still playing out would; even that
                // must not reach the player.
                x.enemy->AnimationEventHit();
            }
            EXPECT_EQ(player->hits, 0) << "nobody of a refused stop hurts the player";
            EXPECT_FALSE(bubble->IsShown()) << "the victim stays down silently";
        }
        // Moves the player away again before the next pass builds its enemies around the origin.
        player->GetTransform().SetPosition({0, 0, -10});
    }
}

// Its enemies all fell to strips on the walk there: the stop is over before the player arrives,
// and arriving neither stops him nor asks him anything.
TEST_F(RescueStopTest, StopWonOnTheWayDoesNotStopThePlayer) {
    std::vector<Built<Enemy>> e;
    StageRV* stage = MakeRescueStop(1, e);
    e[0].enemy->Kill(kForward);
    EXPECT_TRUE(stage->IsComplete());
    stage->OnBeginTrigger();
    EXPECT_EQ(offer->shownFor, nullptr);
    // An empty log does not mean that the stop failed to complete, because this fixture logs the
    // begin event alone.
    EXPECT_EQ(rec.calls, std::vector<std::string>{}) << "no begin for a finished stop";
    EXPECT_FALSE(bubble->IsShown());
}

// A victim's balloon as the camera passes it: whole on the screen wherever it stands, never wider
// than its share of the screen however close the camera comes, and not drawn at all once the
// camera is on top of it or past it. It still counts as shown meanwhile.
TEST_F(EnemyTest, SpeechBubbleStaysWholeAndReadableOnTheScreen) {
    auto* cam = app.CreateObject("Main Camera")->AddComponent<engine::Camera>();
    cam->GetSceneObject()->SetTag("MainCamera");
    engine::SceneObject* b = app.CreateObject("Bubble");
    auto* bubble = b->AddComponent<SpeechBubble>();
    bubble->View = app.CreateObject("View", &b->GetTransform());
    bubble->FollowOffset = glm::vec3(0.0f);
    Frames(1);
    bubble->Show(true);
    const float width = float(engine::Screen::Width()), height = float(engine::Screen::Height());
    struct Case {
        const char* name;
        glm::vec3 at;
        bool drawn;
    };
    // The cases run in order on one balloon, so the last one also checks that it is drawn again
    // after the two positions where it was hidden.
    for (Case c : {Case{"ahead", {0, 0, 12}, true}, Case{"past the right edge", {6, 0, 12}, true},
                   Case{"past the top", {0, 9, 14}, true}, Case{"close by", {-1, 0, 5}, true},
                   Case{"at the camera", {1, 0.5f, 1.2f}, false}, Case{"behind the camera", {0, 0, -4}, false},
                   Case{"ahead again", {-2, -1, 12}, true}}) {
        SCOPED_TRACE(c.name);
        b->GetTransform().SetPosition(c.at);
        Frames(1);
        EXPECT_TRUE(bubble->IsShown());
        EXPECT_EQ(bubble->IsDrawn(), c.drawn);
        EXPECT_EQ(b->GetTransform().Position(), c.at) << "only the drawn part moves, not what follows the victim";
        // A balloon that is not drawn has no corners worth measuring.
        if (!c.drawn) continue;
        const engine::Transform& vt = bubble->View->GetTransform();
        // Half the balloon's size in world units, laid along the camera's own axes; subtracting
        // and adding both halves gives the lower left and upper right corners to project onto the
        // screen.
        const glm::vec3 right = cam->GetTransform().Right() * (0.5f * bubble->Size.x * vt.LossyScale().x);
        const glm::vec3 up = cam->GetTransform().Up() * (0.5f * bubble->Size.y * vt.LossyScale().y);
        const glm::vec3 lo = cam->WorldToScreenPoint(vt.Position() - right - up);
        const glm::vec3 hi = cam->WorldToScreenPoint(vt.Position() + right + up);
        EXPECT_GE(lo.x, 0.0f);
        EXPECT_LE(hi.x, width);
        EXPECT_GE(lo.y, 0.0f);
        EXPECT_LE(hi.y, height);
        EXPECT_LE(hi.x - lo.x, 0.61f * width);
    }
}

// The balloon's box takes the width of its words: "谢谢你" gets a smaller one than "救救我！", so
// two thanking victims side by side keep their balloons apart; the fitted size is what the
// on-screen fit works with.
TEST_F(EnemyTest, SpeechBubbleBoxFitsItsText) {
    engine::SceneObject* b = app.CreateObject("Bubble");
    auto* bubble = b->AddComponent<SpeechBubble>();
    engine::SceneObject* view = app.CreateObject("View", &b->GetTransform());
    bubble->View = view;
    engine::SceneObject* back = app.CreateObject("Back", &view->GetTransform());
    // The back is 3.9 wide and the rim 4.1, which sets the margin of 0.2 that has to survive each
    // fit.
    back->GetTransform().SetLocalScale({3.9f, 1.0f, 0.06f});
    engine::SceneObject* rim = app.CreateObject("Rim", &view->GetTransform());
    rim->GetTransform().SetLocalScale({4.1f, 1.2f, 0.04f});
    auto* text = app.CreateObject("Text", &view->GetTransform())->AddComponent<engine::TextMesh>();
    text->CharacterSize = 0.1f;
    text->FontSize = 48;
    bubble->TextField = text;
    bubble->FitPadding = 0.9f;
    Frames(1);
    bubble->SetText("救救我！");
    const float help = back->GetTransform().LocalScale().x;
    // At this character and font size each of these characters takes 0.48, so four of them with
    // the padding make 1.92 + 0.9 = 2.82. The three below make 1.44 + 0.9 = 2.34, and the rim
    // 2.54.
    EXPECT_NEAR(help, 4 * 0.48f + 0.9f, 1e-4f);
    bubble->SetText("谢谢你");
    const float thanks = back->GetTransform().LocalScale().x;
    EXPECT_NEAR(thanks, 3 * 0.48f + 0.9f, 1e-4f);
    EXPECT_NEAR(rim->GetTransform().LocalScale().x, thanks + 0.2f, 1e-4f) << "the rim keeps its margin round the back";
    EXPECT_NEAR(bubble->Size.x, thanks + 0.2f, 1e-4f);
    EXPECT_EQ(back->GetTransform().LocalScale().y, 1.0f) << "only the width changes";

    bubble->FitPadding = 0.0f;  // not asked for: the authored box stays
    // Four characters again, yet the back keeps the 2.34 of the last fit: zero padding turns
    // fitting off and does not restore an earlier width.
    bubble->SetText("救救我！");
    EXPECT_NEAR(back->GetTransform().LocalScale().x, thanks, 1e-4f);
}

// The result is halfway between the smallest and largest value on each axis, so a repeated point
// adds no weight and a single point is its own centre.
TEST(StageCentroid, IsTheCentreOfTheBoundingBox) {
    EXPECT_EQ(Stage::GetCentroid({{1, 2, 3}}), glm::vec3(1, 2, 3));
    // Not the mean (which would be (1, 0, 1/3)): the box from (0, 0, 0) to (3, 0, 1).
    EXPECT_EQ(Stage::GetCentroid({{0, 0, 0}, {0, 0, 0}, {3, 0, 1}}), glm::vec3(1.5f, 0, 0.5f));
    // The lowest and highest corners come from different points: (-2, -1, 0) and (2, 1, 4), with
    // (0, 0, 2) halfway between them.
    EXPECT_EQ(Stage::GetCentroid({{-2, 1, 0}, {2, -1, 4}}), glm::vec3(0, 0, 2));
}

TEST_F(StageTest, BossStageSendsThePlayerOnAtEachLandingAndEndsWithTheBoss) {
    engine::SceneObject* root = app.CreateDetached("BossStage", nullptr, nullptr);
    auto* stage = root->AddComponent<StageBoss>();
    engine::SceneObject* point = app.CreateObject("Landing");
    point->GetTransform().SetPosition({0, 0, 6});
    auto boss = Make<EnemyBoss>({}, &root->GetTransform(), [&](EnemyBoss& e) {
        // Two binds kill the boss and one makes it run, so the first bind sends it to the landing
        // point and the second ends it.
        e.MaxBounds = 2;
        e.ConfigRunAway.BoundsToRun = 1;
        e.ConfigRunAway.Points = {engine::Ref<engine::SceneObject>(point)};
        // No delay and a quick jump, so that the landing falls within the one second the test
        // waits.
        e.ConfigRunAway.JumpDelay = 0.0f;
        e.ConfigRunAway.JumpSpeed = 20.0f;
    }, false);
    app.Adopt({root});
    Frames(1);
    ASSERT_EQ(stage->Boss.Get(), boss.enemy) << "found below the stage";
    // One boss fills two entries of the list, so a single kill has to account for both or the
    // stage would never end.
    EXPECT_EQ(stage->Enemies().size(), 2u) << "listed twice";
    stage->OnBeginTrigger();

    boss.enemy->Bound(kForward);
    Seconds(1.0f);
    // The landing sends the player on while the stage is still open.
    EXPECT_EQ(player->beginMoves, 1);
    EXPECT_FALSE(stage->IsComplete());
    boss.enemy->Bound(kForward);
    EXPECT_TRUE(boss.enemy->IsKilled());
    EXPECT_TRUE(stage->IsComplete());
}

TEST_F(StageTest, BossAuthoredOutsideItsStageStillEndsIt) {
    // Built without a parent, so the stage cannot find this boss below itself and relies on the
    // reference set before it is adopted. One bind is enough to kill it.
    auto boss = Make<EnemyBoss>({0, 0, 5}, nullptr, [](EnemyBoss& e) { e.MaxBounds = 1; });
    engine::SceneObject* root = app.CreateDetached("BossStage", nullptr, nullptr);
    auto* stage = root->AddComponent<StageBoss>();
    stage->Boss = boss.enemy;
    app.Adopt({root});
    Frames(1);
    stage->OnBeginTrigger();
    boss.enemy->Bound(kForward);
    EXPECT_TRUE(stage->IsComplete());
}

// Adds a shop whose inventory holds one gun, and the fake unlock screen, for stages that hand out
// a gun.
class GunStageTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        gun = std::make_shared<Models::ItemModel>();
        gun->SetName("Gun1");
        gun->Id = "id-Gun1";
        gun->Type = Models::ItemType::Gun;
        inventory->SetName("InventoryModel");
        inventory->SetItems({gun});
        engine::SceneObject* s = app.CreateDetached("Shop", nullptr, nullptr);
        shop = s->AddComponent<Controllers::ShopController>();
        // The models are connected while the shop is still detached, so it has them when it enters
        // the scene.
        shop->Model = inventory;
        shop->gameModel = game;
        shop->globals = std::make_shared<Models::GlobalsModel>();
        app.Adopt({s});
        view = app.CreateObject("GunUnlockView")->AddComponent<FakeUnlockView>();
    }
    StageGun* MakeGunStage() {
        engine::SceneObject* root = app.CreateDetached("GunStage", nullptr, nullptr);
        auto* stage = root->AddComponent<StageGun>();
        auto* pickup = app.CreateDetached("Gun", &root->GetTransform(), nullptr)->AddComponent<PowerUp>();
        pickup->GetTransform().SetLocalPosition({0, 1, 3});
        stage->powerUp = pickup;
        stage->item = gun;
        app.Adopt({root});
        // Just the completion is logged here; a gun stage's begin leaves no entry.
        auto c = stage->OnCompleteEvent.Subscribe([this](Stage*) { rec.calls.push_back("complete"); });
        connections.push_back(std::move(c));
        return stage;
    }
    std::shared_ptr<Models::InventoryModel> inventory = std::make_shared<Models::InventoryModel>();
    std::shared_ptr<Models::ItemModel> gun;
    Controllers::ShopController* shop = nullptr;
    FakeUnlockView* view = nullptr;
};

TEST_F(GunStageTest, OwnedGunLetsThePlayerPassAtOnce) {
    // Set before the stage's first frame, because the pickup is already expected to be hidden
    // after it.
    gun->IsPurchased = true;
    StageGun* stage = MakeGunStage();
    Frames(1);
    EXPECT_FALSE(stage->ShowConfetti);
    EXPECT_FALSE(stage->powerUp->GetSceneObject()->ActiveSelf()) << "an owned gun is not offered";
    stage->OnBeginTrigger();
    EXPECT_TRUE(stage->IsComplete());
    EXPECT_EQ(view->shows, 0);
}

TEST_F(GunStageTest, NewGunIsUnlockedShownAndThePlayerWaitsForTheScreen) {
    StageGun* stage = MakeGunStage();
    Frames(1);
    EXPECT_TRUE(stage->powerUp->GetSceneObject()->ActiveSelf());
    ASSERT_TRUE(stage->GetLookPoint().has_value());
    stage->OnBeginTrigger();
    EXPECT_FALSE(stage->IsComplete()) << "a gun stage never completes by the enemy rule";
    // The screen opens between 0.4 and 0.6 s after the player arrives.
    Seconds(0.4f);
    EXPECT_EQ(view->shows, 0);
    Seconds(0.2f);
    EXPECT_EQ(view->shows, 1);
    EXPECT_EQ(view->unlock, gun);
    EXPECT_EQ(gun->UnlockProgress, 100);

    Seconds(2.0f);
    EXPECT_FALSE(stage->IsComplete()) << "waits while the screen is up";
    // The player's part: he watches the video, then the screen closes. The reward is set first, so
    // it is already there when the stage sees the screen gone.
    view->rewarded = true;
    view->visible = false;
    // A second delay of 0.4 to 0.6 s runs from the closing of the screen; the pickup disappears
    // before it ends, and the player may go on after it.
    Seconds(0.4f);
    EXPECT_FALSE(stage->IsComplete());
    EXPECT_FALSE(stage->powerUp->GetSceneObject()->ActiveSelf()) << "taken for the video";
    Seconds(0.2f);
    EXPECT_TRUE(stage->IsComplete());
    EXPECT_EQ(rec.calls, std::vector<std::string>{"complete"});
}

namespace {
struct FakeHintView : engine::Component, ITutorialStep2View {
    bool shown = false;
    void ShowView() override { shown = true; }
    void HideView() override { shown = false; }
};
}  // namespace

// The hint goes up on arrival, not at start-up, and comes down within the call that binds the
// first enemy.
TEST_F(StageTest, TutorialHintStaysUpUntilTheFirstBind) {
    auto* hint = app.CreateObject("Hint")->AddComponent<FakeHintView>();
    std::vector<Built<Enemy>> e;
    auto* stage = MakeStage<TutorialStep2Stage>(2, &e);
    Frames(1);
    EXPECT_FALSE(hint->shown);
    stage->OnBeginTrigger();
    EXPECT_TRUE(hint->shown);
    e[0].enemy->Bound(kForward);
    EXPECT_FALSE(hint->shown);
    EXPECT_EQ(e[1].enemy->GetState(), Enemy::State::MoveToPlayer) << "the other enemy still wakes";
}

// The hint screen lives on after the level: a stop that ends with the hint up takes it down, or it
// would hang over the lose screen and every later level.
TEST_F(StageTest, TutorialHintGoesWhenItsStopFailsOrIsUnloaded) {
    // Created once, outside the loop, so the same hint view serves both passes, as it would serve
    // several levels.
    auto* hint = app.CreateObject("Hint")->AddComponent<FakeHintView>();
    for (bool fail : {true, false}) {
        player->dead = false;
        std::vector<Built<Enemy>> e;
        auto* stage = MakeStage<TutorialStep2Stage>(2, &e);
        Frames(1);
        stage->OnBeginTrigger();
        ASSERT_TRUE(hint->shown);
        if (fail) {
            player->Die();
        } else {
            // Unloads the stop without a failure or a completion; the frame after it lets the
            // destruction take effect before the hint is checked.
            engine::Destroy(stage->GetSceneObject());
            Frames(1);
        }
        EXPECT_FALSE(hint->shown) << (fail ? "failed" : "unloaded");
    }
}

// Each celebrated stage shows a praise text a second after it completes and hides it again; a gun
// stage is never celebrated. The text is the dark shadow; its bright face (a child copy) shows the
// same words with it.
TEST_F(GunStageTest, PraiseTextFollowsCelebratedStagesOnly) {
    gun->IsPurchased = true;
    std::vector<Built<Enemy>> e;
    Stage* fight = MakeStage(1, &e);
    StageGun* gunStop = MakeGunStage();
    engine::SceneObject* hud = app.CreateObject("Praise");
    auto* text = hud->AddComponent<engine::Text>();
    hud->GetTransform().SetLocalPosition({0, 5, 0});
    engine::SceneObject* faceObj = app.CreateObject("PraiseFace");
    faceObj->GetTransform().SetParent(&hud->GetTransform(), false);
    auto* face = faceObj->AddComponent<engine::Text>();
    faceObj->AddComponent<TextShadow>();
    auto* finished = app.CreateObject("StageFinished")->AddComponent<StageFinished>();
    // With a single string in the list the praise shown is known in advance, however one is
    // picked.
    finished->strings = {"完美!"};
    finished->text = text;
    Frames(1);
    // Both stages are counted, the gun stage included, although it earns no praise.
    EXPECT_EQ(finished->StageCount(), 2u);
    EXPECT_FALSE(hud->ActiveSelf());

    gunStop->OnBeginTrigger();
    // Longer than the one-second delay, so praise for the gun stage would be up by now.
    Seconds(1.2f);
    EXPECT_FALSE(hud->ActiveSelf()) << "no praise for a gun";

    fight->OnBeginTrigger();
    e[0].enemy->Kill(kForward);
    // Brackets the delay: nothing yet at 0.9 s, shown at 1.2 s.
    Seconds(0.9f);
    EXPECT_FALSE(hud->ActiveSelf());
    Seconds(0.3f);
    EXPECT_TRUE(hud->ActiveSelf());
    EXPECT_EQ(text->GetText(), "完美!");
    // One more frame, so the face has had time to copy the words from the shadow text.
    Frames(1);
    EXPECT_EQ(face->GetText(), "完美!");
    EXPECT_TRUE(face->IsActiveAndEnabled());
    Seconds(1.5f);
    EXPECT_FALSE(hud->ActiveSelf());
    // The text has to end where it was authored, or the next praise would start from a shifted
    // place.
    EXPECT_EQ(hud->GetTransform().LocalPosition(), glm::vec3(0, 5, 0));
}

TEST_F(EnemyTest, PickupScalesWithCameraDistanceWithinItsRange) {
    auto* cam = app.CreateObject("Main Camera")->AddComponent<engine::Camera>();
    cam->GetSceneObject()->SetTag("MainCamera");
    auto* p = app.CreateObject("Pickup")->AddComponent<PowerUp>();
    p->AutoScale = true;
    p->amplitude = 0.0f;  // keep it at its height so the distance is exact
    struct Case {
        float distance, scale;
    };
    // Between distances 1 and 10 the scale grows evenly from 1.5 to 5, and beyond either end it
    // stays put. At 5.5, halfway, it is 1.5 + 0.5 * 3.5 = 3.25; 0.5 gives the same as 1, and 40
    // the same as 10.
    for (Case c : {Case{0.5f, 1.5f}, Case{1.0f, 1.5f}, Case{5.5f, 3.25f}, Case{10.0f, 5.0f}, Case{40.0f, 5.0f}}) {
        p->GetTransform().SetPosition({0, 0, c.distance});
        Frames(1);
        EXPECT_NEAR(p->GetTransform().LocalScale().x, c.scale, 1e-4f) << "distance " << c.distance;
    }
}
