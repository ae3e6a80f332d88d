// The single game-state model: state, level counter, coins (saved and of the running level),
// score and the sound and vibration settings. Screens, the HUD, analytics and the shop read it and
// subscribe to its events; the game controller drives its state. Operations that change a saved
// value write the save file at once, after their event.
#pragma once
#include <cstdint>
#include <memory>

#include "core/kernel/HyperModel.h"
#include "core/models/GameState.h"
#include "core/models/RevivedLevelsModel.h"
#include "engine/core/Event.h"

namespace Models {

class GameModel : public Kernel::HyperModel {
public:
    GameState State = GameState::Unknown;
    float Progress = 0.0f;        // through the level's stages, within [0, 1]
    int32_t Score = 0;
    int32_t LevelMul = 0;         // reward multiplier of the last won level
    int32_t Money = 0;            // saved
    int32_t BestScore = 0;        // saved; Reset leaves it
    int32_t Level = 0;            // saved; levels won or skipped, 0 = first level
    int32_t LevelMoney = 0;       // coins of the running level, not yet paid out
    bool SoundEnabled = true;     // saved
    bool VibrationEnabled = true; // saved

    engine::Event<> StateChangedEvent;
    engine::Event<> LevelChangedEvent;
    engine::Event<> ProgressChangedEvent;
    engine::Event<int32_t> ScoreChangedEvent;        // new score (SetScore) or amount added (AddScore)
    engine::Event<int32_t> MoneyChangedEvent;        // the amount of the change, positive also for a removal
    engine::Event<int32_t> LevelMoneyChangedEvent;   // new value, amount added, or 0 after a transfer
    engine::Event<> HighScoreReachedEvent;

    // ---- states ----
    void LoadLevel();
    void StartMenu();
    void BeginGame(int32_t level = -1);  // `level` is not used
    void StartAdvertisement();
    void Unlock();
    void Shop();
    void FinishLevel(bool victory, int32_t mul);
    // Sets State and raises StateChangedEvent (the game controller's direct state writes).
    void SetState(GameState s);

    // ---- values ----
    void SetProgress(float value);
    float GetProgress() const { return Progress; }
    int32_t GetLevel() const { return Level; }
    void SetScore(int32_t value);
    void AddScore(int32_t value);
    void SetLevelMoney(int32_t value);
    void AddLevelMoney(int32_t value);
    void AddMoney(int32_t value);
    void RemoveMoney(int32_t value);
    void TransferLevelMoney();
    void IncreaseLevel();
    // The failed level is passed over for a revive: it is remembered as revived past (in its own
    // save), then the level counter moves on as for a win.
    void ReviveToNextLevel();
    bool WasRevivedPast(int32_t level) const { return RevivedLevels().Contains(level); }
    // Read from its save the first time it is asked for.
    RevivedLevelsModel& RevivedLevels() const;
    void SetSoundEnabled(bool value);
    void SetVibrationsEnabled(bool value);

    void Reset() override;

private:
    mutable std::shared_ptr<RevivedLevelsModel> revivedLevels_;
    void Save() const;
    void ClearLevelValues();
};

}  // namespace Models
