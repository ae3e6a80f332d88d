#include "stages/Stage.h"

#include "enemies/Enemy.h"
#include "enemies/IPlayerTarget.h"
#include "engine/core/Bounds.h"
#include "engine/core/Reflection.h"
#include "stages/IStageChangeListener.h"

static engine::TypeBuilder<Stage> reg_ =
    engine::TypeBuilder<Stage>("Stage").Base<engine::Component>().Field("ShowConfetti", &Stage::ShowConfetti);

void Stage::Awake() {
    player = IPlayerTarget::Find();
    for (Enemy* e : GetComponentsInChildren<Enemy>()) {
        enemies.emplace_back(e);
        Watch(e);
    }
    for (engine::Component* c : GetComponentsInChildren<engine::Component>())
        if (dynamic_cast<IStageChangeListener*>(c)) stageChangeListeners.emplace_back(c);
}

void Stage::Watch(Enemy* enemy) {
    engine::Ref<Stage> self(this);
    enemyConnections_.emplace_back(enemy->OnBound.Subscribe([self](Enemy* e) {
        if (self) self->OnEnemyBound(e);
    }));
    enemyConnections_.emplace_back(enemy->OnKilled.Subscribe([self](Enemy* e) {
        if (self) self->OnEnemyKilled(e);
    }));
}

IPlayerTarget* Stage::Player() {
    // The player may be created after the stage in the level file.
    if (!player) player = IPlayerTarget::Find();
    return IPlayerTarget::Of(player.Get());
}

std::vector<Enemy*> Stage::Enemies() const {
    std::vector<Enemy*> out;
    CollectEnemies(out);
    return out;
}

void Stage::CollectEnemies(std::vector<Enemy*>& out) const {
    out.clear();
    out.reserve(enemies.size());
    for (const auto& e : enemies) out.push_back(e.Get());
}

void Stage::OnBeginTrigger() { Begin(); }

void Stage::Begin() {
    isBegin = true;
    // A stage completed before it began (its enemies died early) is over: it does not listen for
    // the player's death, which would otherwise report a failure of a finished stage.
    if (IPlayerTarget* p = Player(); p && !isComplete) {
        engine::Ref<Stage> self(this);
        failConnection_ = p->DeadEvent().Subscribe([self] {
            if (self) self->OnFail();
        });
    }
    // Done already (a rescue stop whose enemies fell on the walk here): nothing to stop for.
    if (isComplete || CheckComplete()) {
        OnComplete();
        return;
    }
    OnBeginEvent.Raise(this);
}

size_t Stage::KilledCount() const {
    size_t n = 0;
    // A destroyed enemy is gone from the fight as surely as a killed one.
    for (const auto& e : enemies)
        if (!e || e->IsKilled()) ++n;
    return n;
}

bool Stage::CheckComplete() const { return KilledCount() == enemies.size(); }

void Stage::OnComplete() {
    if (isComplete) return;
    isComplete = true;
    failConnection_.Disconnect();
    OnCompleteEvent.Raise(this);
    for (const auto& c : stageChangeListeners)
        if (auto* l = dynamic_cast<IStageChangeListener*>(c.Get())) l->OnStageComplete(this);
}

void Stage::OnEnemyKilled(Enemy*) {
    if (KilledCount() == enemies.size()) OnComplete();
}

void Stage::OnEnemyBound(Enemy* enemy) {
    for (const auto& e : enemies)
        if (e && e.Get() != enemy) e->Aggression();
}

std::optional<glm::vec3> Stage::GetLookPoint() const {
    // Asked every frame while the player fights: the box grows in place instead of collecting the
    // positions first.
    std::optional<glm::vec3> lo, hi;
    for (const auto& e : enemies) {
        if (!e || e->IsKilled()) continue;
        const glm::vec3 p = e->GetTransform().Position();
        lo = lo ? glm::min(*lo, p) : p;
        hi = hi ? glm::max(*hi, p) : p;
    }
    if (!lo) return std::nullopt;
    return (*lo + *hi) * 0.5f;
}

glm::vec3 Stage::GetCentroid(const std::vector<glm::vec3>& positions) {
    if (positions.empty()) return glm::vec3(0.0f);
    if (positions.size() == 1) return positions.front();
    glm::vec3 lo = positions.front(), hi = positions.front();
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return (lo + hi) * 0.5f;
}
