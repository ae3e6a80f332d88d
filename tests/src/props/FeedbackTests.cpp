/*
 * Checks how props answer being hit, taped or touched by calling their event handlers directly,
 * without waiting for physics to report a contact. From() builds the collision for a hit, tape
 * reports are passed as body lists with a strip, and trigger contacts as a bare collider. Frames()
 * and Seconds() step the level between calls, which is what lets the delays under test run out.
 * Results are read back from counters, voice counts, velocities and flags.
 */
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsTypes.h"
#include "props/Collectible.h"
#include "props/CollisionFeedback.h"
#include "props/Collector.h"
#include "props/ObstacleForce.h"
#include "props/ObstacleSound.h"

using namespace propstest;

namespace {

class FeedbackTest : public PropsTest {
protected:
    // The other object needs a collider, which Loose() gives it. The impulse points straight up,
    // so its length is the number passed in; tests that don't turn on strength leave it at zero.
    engine::Collision From(engine::SceneObject* other, float impulse = 0.0f) {
        engine::Collision c;
        c.collider = other->GetComponent<engine::Collider>();
        c.impulse = glm::vec3(0, impulse, 0);
        return c;
    }
};

TEST_F(FeedbackTest, CollisionFeedbackKeepsItsLimitAndDelay) {
    struct Case {
        int32_t limit;
        float delay;
        int expected;  // feedbacks from one hit every 0.1 s for 2 s
    } cases[] = {{3, 0.25f, 3}, {0, 0.25f, 0}, {-1, 0.25f, 7}, {-1, 1.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", delay " << c.delay);
        auto* fb = Loose({0, 0, 0}, "Crate")->GetSceneObject()->AddComponent<CollisionFeedback>();
        fb->Limit = c.limit;
        fb->Delay = c.delay;
        engine::SceneObject* rock = Loose({3, 0, 0}, "Rock")->GetSceneObject();
        Frames(1);
        // Hits land at 0, 0.1, ... 1.9 s. With a delay of 0.25 s the next one to count comes 0.3 s
        // after the last, so 0, 0.3, ... 1.8 makes 7; with 1 s only those at 0 and 1.0 count. A
        // limit of 3 cuts the 7 short, 0 allows none and -1 sets no cap.
        for (int i = 0; i < 20; ++i) {
            fb->OnCollisionEnter(From(rock));
            Seconds(0.1f);
        }
        EXPECT_EQ(fb->Feedbacks(), c.expected);
        engine::Destroy(fb->GetSceneObject());
        engine::Destroy(rock);
        Frames(1);
    }
}

TEST_F(FeedbackTest, CollisionFeedbackHonoursItsMaskExceptForTape) {
    auto* fb = Loose({0, 0, 0}, "Crate")->GetSceneObject()->AddComponent<CollisionFeedback>();
    fb->Mask = 1u << 9;
    // With no delay, spacing can't be what turns a hit away, so the mask decides.
    fb->Delay = 0.0f;
    engine::Rigidbody* rock = Loose({3, 0, 0}, "Rock");
    Frames(2);
    fb->OnCollisionEnter(From(rock->GetSceneObject()));
    EXPECT_EQ(fb->Feedbacks(), 0) << "layer 0 is not in the mask";
    fb->OnTapeConnected(rock, nullptr);
    EXPECT_EQ(fb->Feedbacks(), 1) << "tape gives feedback whatever the layer";
    rock->GetSceneObject()->SetLayer(9);
    Frames(1);
    fb->OnCollisionEnter(From(rock->GetSceneObject()));
    EXPECT_EQ(fb->Feedbacks(), 2);
}

TEST_F(FeedbackTest, ObstacleSoundWaitsOutItsStartDelaySpacesSnapsAndSoundsSingleShotLayersOnce) {
    engine::AudioSystem::Ensure();
    auto voices = [] { return engine::AudioSystem::Current()->VoiceCount(); };
    engine::SceneObject* o = app.CreateObject("Crate");
    // Kept inactive until the clip, delay and masks are set, so the component wakes with them in
    // place.
    o->SetActive(false);
    auto* sound = o->AddComponent<ObstacleSound>();
    // 44100 mono samples at 44100 Hz last one second, longer than the 0.3 s between the snaps
    // below, so the first voice can still be counted at the second check.
    std::vector<int16_t> samples(44100, 1000);
    sound->soundClips = {std::make_shared<engine::AudioClip>(std::move(samples), 44100, 1)};
    sound->startDelay = 0.5f;
    sound->PlayOnCollision = true;
    sound->singleShotLayerMask = 1u << 8;
    o->SetActive(true);
    engine::SceneObject* ground = Loose({0, -3, 0}, "Ground")->GetSceneObject();
    ground->SetLayer(8);
    engine::SceneObject* rock = Loose({3, 0, 0}, "Rock")->GetSceneObject();
    Frames(1);

    size_t before = voices();
    sound->SnapTape();
    EXPECT_EQ(voices(), before) << "silent during its start delay";
    Seconds(0.6f);
    sound->SnapTape();
    sound->SnapTape();
    EXPECT_EQ(voices(), before + 1) << "past the delay it snaps, once for two snaps at the same moment";
    Seconds(0.3f);
    sound->SnapTape();
    EXPECT_EQ(voices(), before + 2);

    // The rows share one component and depend on their order: the second landing is silent because
    // the first used up the ground's single-shot layer.
    struct Hit {
        engine::SceneObject* from;
        float impulse;
        size_t sounds;
        const char* what;
    } hits[] = {
        {rock, 10.0f, 0, "a soft touch"},
        {rock, 30.0f, 1, "a hard knock"},
        {ground, 30.0f, 1, "a hard landing"},
        {ground, 30.0f, 0, "a second landing: single-shot layer"},
        {rock, 30.0f, 1, "other layers keep sounding"},
    };
    for (const Hit& h : hits) {
        // The pause keeps the spacing between sounds from silencing a row. The count is taken
        // after it, so a voice that ends meanwhile doesn't upset the difference.
        Seconds(0.3f);
        before = voices();
        sound->OnCollisionEnter(From(h.from, h.impulse));
        EXPECT_EQ(voices(), before + h.sounds) << h.what;
    }
}

TEST_F(FeedbackTest, ObstacleForceShovesOnlyWhenItsOwnBodyIsNewlyCaught) {
    engine::Rigidbody* rb = Loose({0, 0, 0}, "Cone");
    auto* push = rb->GetSceneObject()->AddComponent<ObstacleForce>();
    push->force = 5.0f;
    engine::Rigidbody* other = Loose({3, 0, 0}, "Other");
    Tape* tape = Strip();
    Frames(1);
    // The first list holds the bodies on the strip, the second those newly caught. The cone is
    // only in the first here, so it gets no push.
    push->OnTapeAttached({TapeBodyRef(rb), TapeBodyRef(other)}, {TapeBodyRef(other)}, tape);
    EXPECT_NEAR(glm::length(rb->Velocity()), 0.0f, 1e-5f) << "already caught before";
    // Loose() gives a mass of 1 and no drag, so an impulse of 5 makes a speed of 5 / 1 = 5. No
    // frame runs before the check, so the push has to show at once.
    push->OnTapeAttached({TapeBodyRef(rb)}, {TapeBodyRef(rb)}, tape);
    EXPECT_NEAR(glm::length(rb->Velocity()), 5.0f, 1e-3f) << "impulse along the strip's forward";
}

TEST_F(FeedbackTest, CollectorPicksUpCollectiblesOnItsLayersOnce) {
    auto* pickObj = Loose({0, 0, 0}, "Gem")->GetSceneObject();
    pickObj->SetActive(false);
    auto* pick = pickObj->AddComponent<Collectible>();
    pick->layer = 14;
    pickObj->SetActive(true);
    EXPECT_EQ(pickObj->Layer(), 14) << "moved to its layer when created";
    auto* collector = app.CreateObject("Hand")->AddComponent<Collector>();
    collector->collectLayers = 1u << 13;
    Frames(1);
    auto* col = pickObj->GetComponent<engine::Collider>();
    collector->OnTriggerEnter(col);
    EXPECT_FALSE(pick->Collected()) << "not on a collected layer";
    collector->collectLayers = 1u << 14;
    collector->OnTriggerEnter(col);
    // A repeat in the same frame, while the picked-up object is still there to be touched.
    collector->OnTriggerEnter(col);
    EXPECT_TRUE(pick->Collected());
    // The object is gone after this frame, so its collectible and collider must not be used from
    // here on.
    Frames(1);
    EXPECT_EQ(app.FindObjectByName("Gem"), nullptr);
}

}  // namespace
