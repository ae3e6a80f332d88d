// The game's own developer-console commands: win the level (also key W), start over from the first
// level, pick any level, grow or recolour enemies, green-screen mode for trailer shots, hide the
// interface, switch advertising off and unlock every shop item. Nothing here is saved.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "debug/SelectorList.h"
#include "engine/core/Component.h"

namespace Controllers {
class GameController;
}

class GameCommands : public engine::Component {
public:
    static inline const glm::vec4 RED_COLOR{1.0f, 0.236944f, 0.1462264f, 1.0f};
    static inline const glm::vec4 CHROMA_GREEN{0.0f, 1.0f, 0.0f, 1.0f};

    bool chromakey = false;
    float enemySize = 1.0f;
    bool redEnemy = false;
    bool uiEnabled = true;
    int32_t selectedLevel = 0;
    engine::Ref<Controllers::GameController> GameController;  // found on the first frame when not authored

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    void CMD_FINISH_LEVEL();
    void CMD_RESET_LEVEL();
    int32_t GetSelectLevel() const;
    void SetSelectLevel(int32_t ix);
    float GetEnemySize() const { return enemySize; }
    void SetEnemySize(float value);
    void CMD_RED_ENEMY();
    void CMD_CHROMAKEY();
    void CMD_HIDE_UIi();
    void CMD_DISABLE_ADS();
    void CMD_UNLOCK_ALL();

    // One choice per catalogue entry, in list order: its scene name and build index.
    SelectorList<int32_t> GetLevelValues() const;

private:
    Controllers::GameController* Controller();
};
