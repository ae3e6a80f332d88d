/*
 * Applies the rules for changing the game's state, score, level counter and coins, and announces
 * changes through the model's events. A run passes through LoadLevel, StartMenu and BeginGame,
 * each of which zeroes the level values before it switches State, and ends in FinishLevel, which
 * pays out and saves. State also steers the arithmetic: score only grows during Game, and coins
 * landing in LevelCompleted go straight to the balance. Levels skipped by a revive live in a
 * second model, loaded on first use and saved separately.
 */
#include "core/models/GameModel.h"

#include <algorithm>
#include <limits>

#include "core/kernel/SaveMeEx.h"
#include "core/kernel/Services.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Models {

// Registers the fields for reflection at static initialisation. The kFieldSaved flags must agree
// with the "saved" marks in the header; a field without the flag, such as LevelMoney, belongs to
// the running session.
static engine::TypeBuilder<GameModel> reg_ = engine::TypeBuilder<GameModel>("GameModel")
                                                 .Base<Kernel::HyperModel>()
                                                 .Field("State", &GameModel::State)
                                                 .Field("Progress", &GameModel::Progress)
                                                 .Field("Score", &GameModel::Score)
                                                 .Field("LevelMul", &GameModel::LevelMul)
                                                 .Field("Money", &GameModel::Money, engine::kFieldSaved)
                                                 .Field("BestScore", &GameModel::BestScore, engine::kFieldSaved)
                                                 .Field("Level", &GameModel::Level, engine::kFieldSaved)
                                                 .Field("LevelMoney", &GameModel::LevelMoney)
                                                 .Field("SoundEnabled", &GameModel::SoundEnabled, engine::kFieldSaved)
                                                 .Field("VibrationEnabled", &GameModel::VibrationEnabled, engine::kFieldSaved);

namespace {
// Coin sums saturate instead of wrapping into a negative balance.
int32_t Saturate(int64_t v) {
    // Callers must add or multiply in 64 bits before passing the result in, because a sum already
    // wrapped in 32 bits can't be repaired here. For example 2,147,483,000 + 1,000 comes out as
    // 2,147,483,647.
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

const char* GameStateName(GameState s) {
    switch (s) {
        case GameState::Unknown: return "Unknown";
        case GameState::Loading: return "Loading";
        case GameState::StartMenu: return "StartMenu";
        case GameState::Game: return "Game";
        case GameState::LevelCompleted: return "LevelCompleted";
        case GameState::LevelFailed: return "LevelFailed";
        case GameState::Advertisement: return "Advertisement";
        case GameState::ItemUnlocked: return "ItemUnlocked";
        case GameState::Shop: return "Shop";
    }
    // Reached by a number cast to GameState that matches no enumerator. With no default case,
    // compilers can warn when a new state lacks a name.
    return "Unknown";
}

void GameModel::Save() const { Kernel::SaveMeEx::SaveMe(*this); }

// State is written first, so listeners read the new value. The event is raised even when the state
// stays the same.
void GameModel::SetState(GameState s) {
    State = s;
    StateChangedEvent.Raise();
}

// Goes through the setters so that displays listening to the three events drop to zero too.
// Callers run it before SetState, so state listeners already find the cleared values.
void GameModel::ClearLevelValues() {
    SetScore(0);
    SetProgress(0.0f);
    SetLevelMoney(0);
}

void GameModel::LoadLevel() {
    ClearLevelValues();
    SetState(GameState::Loading);
}

void GameModel::StartMenu() {
    ClearLevelValues();
    SetState(GameState::StartMenu);
}

void GameModel::BeginGame(int32_t /*level*/) {
    ClearLevelValues();
    SetState(GameState::Game);
}

// These three switch State alone, so score, progress and level coins survive the visit to the
// screen.
void GameModel::StartAdvertisement() { SetState(GameState::Advertisement); }
void GameModel::Unlock() { SetState(GameState::ItemUnlocked); }
void GameModel::Shop() { SetState(GameState::Shop); }

// Turns the end of play into a win or a loss. A win moves the level counter, updates the best
// score and pays the level coins times mul; a loss changes only the state. With mul 3 and 40 level
// coins the balance grows by 120. LevelMoney keeps its 40 afterwards, for later readers.
void GameModel::FinishLevel(bool victory, int32_t mul) {
    if (State != GameState::Game) return;  // a second finish, or one outside play
    GameState next = GameState::LevelFailed;
    if (victory) {
        // Won at last (a level picked again from the console): no longer one revived past.
        RevivedLevels().Remove(Level);
        // Must follow the Remove above: this changes Level, and the list holds the number of the
        // level just played.
        IncreaseLevel();
        if (BestScore < Score) {
            BestScore = Score;
            HighScoreReachedEvent.Raise();
        }
        // Has to be set before State becomes LevelCompleted, since from then on AddLevelMoney
        // multiplies late coins by it.
        LevelMul = mul;
        AddMoney(Saturate(int64_t(mul) * LevelMoney));
        next = GameState::LevelCompleted;
    }
    // Comes after the payout, so listeners to the state change see the new balance, level and best
    // score.
    SetState(next);
    Save();
}

void GameModel::SetProgress(float value) {
    Progress = std::clamp(value, 0.0f, 1.0f);
    // NaN compares false with both bounds, so the clamp lets it through; it is also the one value
    // unequal to itself.
    if (!(Progress == Progress)) Progress = 0.0f;  // NaN
    ProgressChangedEvent.Raise();
}

void GameModel::SetScore(int32_t value) {
    Score = value;
    ScoreChangedEvent.Raise(value);
}

void GameModel::AddScore(int32_t value) {
    if (State == GameState::Game) Score = Saturate(int64_t(Score) + value);
    ScoreChangedEvent.Raise(value);
}

void GameModel::SetLevelMoney(int32_t value) {
    LevelMoney = value;
    LevelMoneyChangedEvent.Raise(value);
}

// After a win with LevelMul 3, a late 5 raises LevelMoney by 5 and Money by 15. The state check
// keeps coins collected during Game from being paid here as well as in FinishLevel.
void GameModel::AddLevelMoney(int32_t value) {
    LevelMoney = Saturate(int64_t(LevelMoney) + value);
    LevelMoneyChangedEvent.Raise(value);
    // Coins of the last kills are still flying to the counter when a level is won, and its payout
    // has already been made: pay them as they land, so the balance, the victory screen's offers and
    // the extra reward all count the same coins.
    if (State == GameState::LevelCompleted && value > 0) AddMoney(Saturate(int64_t(LevelMul) * value));
}

void GameModel::AddMoney(int32_t value) {
    Money = Saturate(int64_t(Money) + value);
    MoneyChangedEvent.Raise(value);
    Save();
}

void GameModel::RemoveMoney(int32_t value) {
    // The balance stops at zero: taking 50 from 30 leaves 0.
    Money = Saturate(std::max<int64_t>(0, int64_t(Money) - value));
    MoneyChangedEvent.Raise(value);
    Save();
}

void GameModel::TransferLevelMoney() {
    if (LevelMoney > 0) {
        // Kept aside because LevelMoney is zeroed before the events; both totals are final by the
        // time any listener runs.
        int32_t amount = LevelMoney;
        Money = Saturate(int64_t(Money) + amount);
        LevelMoney = 0;
        LevelMoneyChangedEvent.Raise(0);
        MoneyChangedEvent.Raise(amount);
    }
    Save();
}

// The mutable pointer lets const readers such as WasRevivedPast trigger the load. The model owns
// the object, so the reference must not outlive it.
RevivedLevelsModel& GameModel::RevivedLevels() const {
    if (!revivedLevels_) {
        revivedLevels_ = std::make_shared<RevivedLevelsModel>();
        Kernel::SaveMeEx::LoadMe(*revivedLevels_);
    }
    return *revivedLevels_;
}

void GameModel::ReviveToNextLevel() {
    // The level is recorded before the counter moves: at Level 7 the list gains 7 and Level
    // becomes 8. State is left for the caller to change.
    RevivedLevels().Add(Level);
    IncreaseLevel();
}

void GameModel::IncreaseLevel() {
    int32_t left = Level;
    Level = left + 1;
    // Tests the number of the level being left, so event_10 is sent when Level goes from 5 to 6.
    const char* milestone = left == 15 ? "event_12" : left == 10 ? "event_11" : left == 5 ? "event_10" : nullptr;
    if (milestone) Kernel::Services::Tracking().RecordCustomEvent(milestone);
    engine::Log::Debug("==============  GameModel IncreaseLevel level: {0}", Level);
    // Saved before the event, so the new level is handed to the save before any listener reacts.
    Save();
    LevelChangedEvent.Raise();
}

void GameModel::SetSoundEnabled(bool value) {
    SoundEnabled = value;
    Save();
}

void GameModel::SetVibrationsEnabled(bool value) {
    VibrationEnabled = value;
    Save();
}

// Writes the fields directly: no event is raised and nothing is saved here, so listeners must be
// refreshed by other means. LevelMul returns to the neutral 1.
void GameModel::Reset() {
    State = GameState::Unknown;
    Progress = 0.0f;
    Score = 0;
    LevelMul = 1;
    Money = 0;
    Level = 0;
    LevelMoney = 0;
    SoundEnabled = true;
    VibrationEnabled = true;
}

}  // namespace Models
