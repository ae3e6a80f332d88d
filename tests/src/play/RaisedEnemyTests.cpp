// Every shipped level where an enemy stands on a tower, a ledge, a step or a bridge: once angry he
// comes down and reaches the player in front of his stage instead of running in place on top.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "LevelFixture.h"
#include "enemies/Enemy.h"
#include "engine/core/Asset.h"

using namespace playtest;

TEST(RaisedEnemies, EveryEnemyOnAPlatformOfAShippedLevelComesDownAndReachesThePlayer) {
    int levelsWithRaised = 0;
    for (int n = 1; n <= 30; ++n) {
        char scene[32];
        std::snprintf(scene, sizeof scene, "scenes/Level%02d.json", n);
        LevelFixture level;
        std::ifstream in(engine::Assets::FullPath(scene));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("NavMeshSource") == std::string::npos) continue;
        SCOPED_TRACE(scene);
        level.app.Frame();
        ASSERT_NE(level.app.LoadSceneFileImmediate(scene), nullptr);
        level.app.SetActiveScene(level.app.Scenes().back());
        level.app.Frame();
        Player* player = level.app.FindObjectOfType<Player>();
        ASSERT_TRUE(player);
        // Held where this test puts him: his own walk would take him back to the path's start.
        player->SetEnabled(false);
        std::vector<engine::Ref<Enemy>> raised;
        for (Enemy* e : level.app.FindObjectsOfType<Enemy>())
            if (e->GetTransform().Position().y > 0.3f) raised.emplace_back(e);
        if (raised.empty()) continue;
        ++levelsWithRaised;
        for (auto& ref : raised) {
            Enemy* e = ref.Get();
            ASSERT_TRUE(e);
            const glm::vec3 start = e->GetTransform().Position();
            SCOPED_TRACE(e->GetSceneObject()->GetName() + " at " + std::to_string(start.x) + ", " + std::to_string(start.y) + ", " +
                         std::to_string(start.z));
            // The player stands where a stage's stop puts him, in front of the enemies.
            player->GetTransform().SetPosition({0, 0, start.z - 10.0f});
            e->Aggression();
            float t = 0.0f;
            bool reached = false;
            for (; t < 10.0f && !reached; t += 1.0f / 60.0f) {
                level.app.Frame(1.0f / 60.0f);
                const glm::vec3 p = e->GetTransform().Position();
                const glm::vec3 target = player->GetTransform().Position();
                reached = p.y < 0.2f && glm::length(glm::vec2(p.x - target.x, p.z - target.z)) < e->AttackDistance + 0.3f;
            }
            EXPECT_TRUE(reached) << "still at " << e->GetTransform().Position().x << ", " << e->GetTransform().Position().y << ", "
                                 << e->GetTransform().Position().z << " after " << t << " s; the player at " << player->GetTransform().Position().z;
            level.app.DestroyImmediate(e->GetSceneObject());  // before his attack ends the level
            level.app.Frame(1.0f / 60.0f);
        }
    }
    EXPECT_GT(levelsWithRaised, 0);
}
