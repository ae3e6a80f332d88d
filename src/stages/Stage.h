// One stop along the level's path: the group of enemies (and props) the player meets there. When
// the player reaches it the stage begins; the first strip on any of its enemies sets all of them
// on the player; when every one of them is dead the stage is complete and the player walks on.
// If the player dies during the stage, the stage is told it failed.
#pragma once
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

class Enemy;
class IStageChangeListener;
class IPlayerTarget;

class Stage : public engine::Component {
public:
    engine::Event<Stage*> OnCompleteEvent;  // once, at completion
    engine::Event<Stage*> OnBeginEvent;     // when it begins and is not complete already
    bool ShowConfetti = true;

    std::vector<Enemy*> Enemies() const;
    // The same into a caller's list (cleared first, capacity kept), for callers that ask each frame.
    void CollectEnemies(std::vector<Enemy*>& out) const;
    bool IsComplete() const { return isComplete; }
    bool IsBegin() const { return isBegin; }

    // The path's trigger at this stop was crossed.
    virtual void OnBeginTrigger();
    void Begin();
    // The player died while this stage was running.
    virtual void OnFail() {}
    // Where the player should aim and look: the centre of the living enemies.
    virtual std::optional<glm::vec3> GetLookPoint() const;
    // Whether the stage's goal is met already.
    virtual bool CheckComplete() const;
    virtual void OnComplete();
    virtual void OnEnemyKilled(Enemy* enemy);
    virtual void OnEnemyBound(Enemy* enemy);
    static glm::vec3 GetCentroid(const std::vector<glm::vec3>& positions);

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

protected:
    IPlayerTarget* Player();
    size_t KilledCount() const;
    void Watch(Enemy* enemy);

    std::vector<engine::Ref<Enemy>> enemies;
    std::vector<engine::Ref<engine::Component>> stageChangeListeners;  // each implements IStageChangeListener
    bool isComplete = false;
    bool isBegin = false;
    engine::Ref<engine::Component> player;  // implements IPlayerTarget

private:
    engine::ScopedConnection failConnection_;
    std::vector<engine::ScopedConnection> enemyConnections_;
};
