/*
 * Applies the settings in the ENEMY_CONFIG text to the enemies each time the game enters its start
 * menu. Start subscribes to state changes, Apply parses the text and picks the rule for the
 * current level, and setValues limits the numbers and writes them to the enemies. Without a usable
 * text or a matching rule the enemies are left alone.
 */
#include "enemies/ABEnemyTest.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/controllers/GameController.h"
#include "core/kernel/DVR.h"
#include "core/models/GameModel.h"
#include "enemies/EnemyBoss.h"
#include "enemies/RemoteEnemyConfig.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

static engine::TypeBuilder<ABEnemyTest> reg_ = engine::TypeBuilder<ABEnemyTest>("ABEnemyTest").Base<engine::Component>();

void ABEnemyTest::Start() {
    _gameController = engine::FindObjectOfType<Controllers::GameController>();
    if (!_gameController || !_gameController->GameModelAsset()) return;
    // The callback holds a Ref instead of the bare pointer, so it can tell when this component is
    // gone.
    engine::Ref<ABEnemyTest> self(this);
    stateConn_ = _gameController->GameModel().StateChangedEvent.Subscribe([self] {
        if (self) self->OnStateChanged();
    });
    // The level may already be at its start menu when this component wakes.
    if (_gameController->GameModel().State == Models::GameState::StartMenu) Apply();
}

void ABEnemyTest::OnStateChanged() {
    if (_gameController && _gameController->GameModel().State == Models::GameState::StartMenu) Apply();
}

void ABEnemyTest::Apply() {
    if (!_gameController) return;
    _level = _gameController->GameModel().Level;
    _enemies.clear();
    // The list is taken afresh on every call, so enemies that appear later are not touched until
    // the next start menu.
    for (Enemy* e : engine::FindObjectsOfType<Enemy>()) _enemies.emplace_back(e);

    const std::string& text = Kernel::DVR::ENEMY_CONFIG;
    if (text.empty() || text == "{}") return;
    std::string error;
    std::vector<std::string> warnings;
    std::optional<RemoteEnemyConfig> cfg = RemoteEnemyConfig::Parse(text, error, warnings);
    // The same configuration comes back at every start menu: what is wrong with it is said once.
    std::string& reported = reportedConfig_;
    const bool report = reported != text;
    if (!cfg) {
        if (report) engine::Log::Error("ENEMY_CONFIG: {0}; the enemies keep their authored values", error);
        reported = text;
        return;
    }
    if (report)
        for (const std::string& w : warnings) engine::Log::Error("ENEMY_CONFIG: {0}", w);
    reported = text;
    const RemoteEnemyConfigLevel* rule = cfg->RuleFor(_level);
    if (!rule) return;
    // Speed needs both the base and the level's multiplier: 2.5 and 1.2 give 3. With either one
    // missing, speeds are left alone.
    const bool setSpeed = rule->speedMul && cfg->speedAbs;
    const double speed = setSpeed ? *cfg->speedAbs * *rule->speedMul : 0.0;
    // This has to come before the clamp, which would let NaN through and turn infinity into the
    // top speed. Tapes are still applied.
    if (setSpeed && !std::isfinite(speed)) {
        engine::Log::Error("ENEMY_CONFIG: speedAbs × speedMul is not a number; speeds stay as authored");
        setValues(rule->tapes.value_or(0), rule->tapes.has_value(), 0.0, false);
        return;
    }
    setValues(rule->tapes.value_or(0), rule->tapes.has_value(), speed, setSpeed);
}

void ABEnemyTest::setValues(int64_t bounds, bool setBounds, double speed, bool setSpeed) {
    // Clamping in 64 bits before narrowing keeps a huge number from wrapping into a valid one.
    const int32_t b = int32_t(std::clamp<int64_t>(bounds, kMinBounds, kMaxBounds));
    if (setBounds && b != bounds)
        engine::Log::Warning("ENEMY_CONFIG: {0} tapes for level {1} is outside {2}..{3}; using {4}", bounds, _level, kMinBounds, kMaxBounds, b);
    const float s = float(std::clamp(speed, double(kMinSpeed), double(kMaxSpeed)));
    for (const engine::Ref<Enemy>& e : _enemies) {
        // Exactly the boss class: its own tuning is part of its run-away act.
        Enemy* enemy = e.Get();
        // typeid compares the exact type, so a class derived from EnemyBoss would still be
        // changed.
        if (!enemy || typeid(*enemy) == typeid(EnemyBoss)) continue;
        if (setBounds) enemy->MaxBounds = b;
        if (setSpeed) enemy->SetSpeed(s);
    }
}
