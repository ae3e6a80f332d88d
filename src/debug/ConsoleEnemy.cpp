/*
 * Applies the size and colour held by GameCommands to a single enemy when it starts, and supplies
 * the recolouring that the console's red command also uses.
 */
#include "debug/ConsoleEnemy.h"

#include "debug/GameCommands.h"
#include "enemies/Enemy.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/render/MeshRenderer.h"

namespace {
void Redden(engine::MeshRenderer& r) {
    auto m = r.GetMaterial();
    if (!m) return;
    m->SetTexture("_MainTex", nullptr);
    m->SetTexture("_SecondTex", nullptr);
    m->SetColor("_Color", GameCommands::RED_COLOR);
}
}  // namespace

void ConsoleEnemy::MakeRed(Enemy& enemy) {
    // The skinned body is one of the renderers below the enemy.
    for (engine::MeshRenderer* r : enemy.GetComponentsInChildren<engine::MeshRenderer>(true)) Redden(*r);
}

void ConsoleEnemy::Start() {
    auto* commands = engine::FindObjectOfType<GameCommands>(true);
    if (!commands) return;
    Enemy* enemy = GetComponent<Enemy>();
    if (commands->redEnemy && enemy) MakeRed(*enemy);
    // Replaces the local scale on all three axes, whatever it was before: an enemySize of 1.5
    // gives (1.5, 1.5, 1.5).
    GetTransform().SetLocalScale(glm::vec3(commands->enemySize));
}

static engine::TypeBuilder<ConsoleEnemy> g_consoleEnemyType = engine::TypeBuilder<ConsoleEnemy>("ConsoleEnemy").Base<engine::Component>();
