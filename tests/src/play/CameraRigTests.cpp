// The level camera on the shipped levels: while the hero walks up to a stop, that stop's enemies
// are on the screen well before he gets there, at every window shape, and the view does not jump
// when he stops.
#include "WrapSourceDir.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelFixture.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyPartsLookup.h"
#include "engine/render/Screen.h"
#include "play/CameraRig.h"

using namespace playtest;

namespace {

struct Shape {
    int w, h;
};
constexpr Shape kShapes[] = {{540, 960}, {1280, 720}, {800, 800}};

// Seconds before arrival for which the coming stop's enemies must all be on screen.
constexpr float kInViewBeforeArrival = 3.5f;
constexpr float kDt = 1.0f / 60.0f;

std::vector<std::string> CampaignScenes() {
    std::ifstream in(std::filesystem::path(WRAP_SOURCE_DIR) / "content" / "levels.json");
    const nlohmann::json cat = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> out;
    if (cat.is_object() && cat.contains("Items"))
        for (const auto& it : cat["Items"]) out.push_back(it["scene"].get<std::string>());
    return out;
}

// Every living enemy of `stage`, at chest height, inside the view of `cam` at a window shape.
bool EnemiesInView(const Stage& stage, const engine::Camera& cam, const Shape& shape) {
    engine::Screen::SetSize(shape.w, shape.h);
    bool all = true;
    for (Enemy* e : stage.Enemies()) {
        if (!e || e->IsKilled()) continue;
        const glm::vec3 v = cam.WorldToViewportPoint(e->GetTransform().Position() + glm::vec3(0, 1, 0));
        if (v.z <= cam.NearClipPlane || v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f) all = false;
    }
    engine::Screen::SetSize(540, 960);
    return all;
}

float HeadingDegrees(const glm::vec3& f) { return glm::degrees(std::atan2(f.x, f.z)); }
float AngleBetween(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

}  // namespace

TEST(CameraRigHeading, TurnsTheShortWayAndWeighsTheStopByTheDistanceLeft) {
    const glm::vec3 north(0, 0, 1), east(1, 0, 0), southWest = glm::normalize(glm::vec3(-1, 0, -1));
    EXPECT_NEAR(glm::distance(CameraRig::TurnToward(north, east, 0.5f), glm::normalize(glm::vec3(1, 0, 1))), 0.0f, 1e-5f);
    // 135° to the left is nearer than 225° to the right.
    EXPECT_LT(CameraRig::TurnToward(north, southWest, 0.1f).x, 0.0f);
    EXPECT_NEAR(glm::distance(CameraRig::TurnToward(north, southWest, 1.0f), southWest), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(CameraRig::StopLookWeight(30.0f, 20.0f, 7.0f), 0.0f);
    EXPECT_FLOAT_EQ(CameraRig::StopLookWeight(7.0f, 20.0f, 7.0f), 1.0f);
    EXPECT_FLOAT_EQ(CameraRig::StopLookWeight(0.0f, 20.0f, 7.0f), 1.0f);
    EXPECT_FLOAT_EQ(CameraRig::StopLookWeight(13.5f, 20.0f, 7.0f), 0.5f);
}

// Walks the hero through every shipped level without a fight (each stop is left soon after he
// reaches it) and follows the scene's own camera rig.
TEST(CameraRigOnShippedLevels, TheComingStopsEnemiesAreInViewBeforeArrivalAndTheViewDoesNotJumpAtTheStop) {
    const std::vector<std::string> scenes = CampaignScenes();
    ASSERT_EQ(scenes.size(), 30u);
    int approaches = 0;
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        EnemyPartsLookup::Init();
        LevelFixture level;
        ASSERT_NE(level.app.LoadSceneFileImmediate("scenes/" + scene + ".json"), nullptr);
        level.app.SetActiveScene(level.app.Scenes().back());
        level.Frames(1, kDt);
        level.model->BeginGame();
        Player* player = level.app.FindObjectOfType<Player>();
        CameraRig* rig = level.app.FindObjectOfType<CameraRig>();
        ASSERT_TRUE(player && rig);
        engine::Camera* cam = rig->GetSceneObject()->GetComponentInChildren<engine::Camera>();
        ASSERT_TRUE(cam);

        // Per approach: how long the enemies have been in view without a break, per shape.
        float inView[3] = {0, 0, 0};
        float walked = 0.0f;
        Stage* coming = nullptr;
        float lastHeading = HeadingDegrees(rig->GetTransform().Forward());
        float atStop = 0.0f;
        std::vector<Stage*> reached;  // a boss's later points are his stage again: he runs there first
        for (int frame = 0; frame < 60 * 240 && player->TraveledDist() < player->TotalSplineLength() && !player->IsDead(); ++frame) {
            const Player::State before = player->GetState();
            level.app.Frame(kDt);
            const float heading = HeadingDegrees(rig->GetTransform().Forward());
            // No frame turns the view by more than an eased turn does (a jump would be tens of degrees).
            EXPECT_LT(AngleBetween(heading, lastHeading), 4.0f) << "frame " << frame;
            lastHeading = heading;

            if (player->GetState() == Player::State::Move) {
                Stage* next = player->StageAhead();
                if (next != coming) {
                    coming = next;
                    walked = 0.0f;
                    for (float& t : inView) t = 0.0f;
                }
                if (!coming || coming->Enemies().empty()) continue;
                walked += kDt;
                for (int s = 0; s < 3; ++s) inView[s] = EnemiesInView(*coming, *cam, kShapes[s]) ? inView[s] + kDt : 0.0f;
            }
            if (before == Player::State::Move && player->GetState() == Player::State::Stage && coming == player->CurrentStage() &&
                !coming->Enemies().empty() && std::find(reached.begin(), reached.end(), coming) == reached.end()) {
                reached.push_back(coming);
                ++approaches;
                // A stop right after the last one leaves less time; the view still has it before he does.
                const float need = std::min(kInViewBeforeArrival, walked - 1.0f);
                for (int s = 0; s < 3; ++s)
                    EXPECT_GE(inView[s], need) << coming->GetName() << " at " << kShapes[s].w << "x" << kShapes[s].h << ", walked "
                                               << walked << " s";
            }
            atStop = player->GetState() == Player::State::Stage ? atStop + kDt : 0.0f;
            if (atStop > 0.6f) {
                // Leave the stop: its enemies stand down and he walks on.
                for (Enemy* e : player->CurrentStage()->Enemies())
                    if (e) e->GetSceneObject()->SetActive(false);
                player->BeginMove();
            }
        }
        EXPECT_GE(player->TraveledDist(), player->TotalSplineLength()) << "the walk reaches the end of the level";
    }
    EXPECT_GT(approaches, 60);
}
