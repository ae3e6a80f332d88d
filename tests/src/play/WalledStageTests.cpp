// Every shipped stage with walls: an angry enemy runs round them (or waits at one) on his way to the
// player, he never walks through one.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "enemies/Enemy.h"
#include "engine/physics/Collider.h"
#include "stages/Stage.h"

using namespace playtest;

namespace {

struct Wall {
    std::string name;
    glm::mat4 toLocal;
    glm::vec3 half;
};

// Walls are the boxes a stage names "Wall…"; an enemy's feet are inside one when they are within
// the box's footprint (grown by a little of his body) below its top.
bool Inside(const Wall& w, const glm::vec3& feet, float grow) {
    const glm::vec3 p = glm::vec3(w.toLocal * glm::vec4(feet, 1.0f));
    return std::abs(p.x) < w.half.x + grow && std::abs(p.z) < w.half.z + grow && p.y < w.half.y;
}

}  // namespace

TEST(WalledStages, AnAngryEnemyOfAShippedLevelNeverWalksThroughAWall) {
    int stagesWithWalls = 0;
    for (int n = 1; n <= 30; ++n) {
        char scene[32];
        std::snprintf(scene, sizeof scene, "scenes/Level%02d.json", n);
        LevelFixture level;
        level.app.Frame();
        ASSERT_NE(level.app.LoadSceneFileImmediate(scene), nullptr) << scene;
        level.app.SetActiveScene(level.app.Scenes().back());
        level.app.Frame();
        Player* player = level.app.FindObjectOfType<Player>();
        ASSERT_TRUE(player);
        player->SetEnabled(false);  // held where the test puts him

        std::vector<Wall> walls;
        for (engine::BoxCollider* b : level.app.FindObjectsOfType<engine::BoxCollider>()) {
            const std::string& name = b->GetSceneObject()->GetName();
            if (name.rfind("Wall", 0) != 0) continue;
            walls.push_back({name, glm::inverse(glm::translate(b->GetTransform().LocalToWorld(), b->Center())), b->Size() * 0.5f});
        }
        if (walls.empty()) continue;

        for (Stage* stage : level.app.FindObjectsOfType<Stage>()) {
            std::vector<engine::Ref<Enemy>> enemies;
            for (Enemy* e : level.app.FindObjectsOfType<Enemy>())
                if (e->GetTransform().IsChildOf(&stage->GetTransform())) enemies.emplace_back(e);
            bool walled = false;
            for (engine::Transform* t : stage->GetTransform().Children())
                if (t->GetSceneObject()->GetName().rfind("Wall", 0) == 0) walled = true;
            if (!walled || enemies.empty()) continue;
            ++stagesWithWalls;
            const glm::vec3 stop = stage->GetTransform().Position();
            for (auto& ref : enemies) {
                Enemy* e = ref.Get();
                ASSERT_TRUE(e);
                const glm::vec3 start = e->GetTransform().Position();
                SCOPED_TRACE(std::string(scene) + " " + stage->GetSceneObject()->GetName() + " " + e->GetSceneObject()->GetName() + " from " +
                             std::to_string(start.x) + ", " + std::to_string(start.z));
                // The player stands at the stage's stop, in front of its enemies.
                player->GetTransform().SetPosition(stop);
                e->Aggression();
                std::string through;
                bool reached = false;
                for (float t = 0.0f; t < 10.0f && !reached && through.empty(); t += 1.0f / 60.0f) {
                    level.app.Frame(1.0f / 60.0f);
                    const glm::vec3 p = e->GetTransform().Position();
                    for (const Wall& w : walls)
                        if (Inside(w, p, 0.1f)) through = w.name + " at " + std::to_string(p.x) + ", " + std::to_string(p.z);
                    reached = glm::length(glm::vec2(p.x - stop.x, p.z - stop.z)) < e->AttackDistance + 0.3f;
                }
                EXPECT_EQ(through, "") << "walked into a wall";
                level.app.DestroyImmediate(e->GetSceneObject());  // before his attack ends the level
                level.app.Frame(1.0f / 60.0f);
            }
        }
    }
    EXPECT_GT(stagesWithWalls, 0);
}
