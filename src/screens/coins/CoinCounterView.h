// The HUD coin counter: the balance plus the coins already picked up in the running level, in the
// short K/M form, shown while playing and in the shop from the second level on. The victory screen
// also plays its burst of coin pictures flying into the counter (the coins were paid before; the
// burst only shows it).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "screens/HyperView.h"

class CoinCounterView : public HyperView {
public:
    // ---- authored ----
    engine::Ref<engine::Text> Text;  // the balance
    float spawnDuration = 0.5f;
    float collectDuration = 0.5f;
    std::shared_ptr<engine::Template> coinPrefab;  // a coin picture

    // Flies `number` coin pictures from a window position into the counter; the routine ends
    // when the first has arrived. The counter shows while they fly, whatever the state.
    engine::RoutineHandle CollectCoins(int32_t number, glm::vec3 from);
    // Ends every flight at once (the screen that started it is gone).
    void StopCoins();
    bool CoinsFlying() const { return !flying_.empty(); }
    // A short pulse of the counter.
    void Bump();
    // Puts the current balance into the text.
    void Refresh();

    void Awake() override;
    void Start() override;

protected:
    void OnShow() override { Refresh(); }

private:
    void OnStateChanged();
    engine::Routine Collect(int32_t number, glm::vec3 from);
    void Landed(const engine::Ref<engine::SceneObject>& coin);
    std::vector<engine::Ref<engine::SceneObject>> flying_;
    engine::RoutineHandle burst_;
    engine::ScopedConnection stateConn_, moneyConn_, levelMoneyConn_;
};
