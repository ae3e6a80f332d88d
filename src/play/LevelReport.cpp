/*
 * Turns game-model events into one line per level. Start() subscribes to state, money and
 * load-failure events; entering Game opens current_ and follows that scene's level controller, and
 * a completed or failed state closes it through Emit(). Update() is the watchdog that writes off a
 * level when nothing has called Progress() for long enough. The lines go out through Write(),
 * which also counts them towards the end of the run.
 */
#include "play/LevelReport.h"

#include <cstdio>

#include "core/controllers/GameController.h"
#include "core/kernel/Singleton.h"
#include "core/levels/HyperLoader.h"
#include "core/models/GameModel.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "play/LevelController.h"
#include "stages/StageRV.h"

using Models::GameState;

static engine::TypeBuilder<LevelReport> reg_ =
    engine::TypeBuilder<LevelReport>("LevelReport").Base<engine::Component>().Field("Levels", &LevelReport::Levels);

LevelReport* LevelReport::Install(engine::App& app, int32_t levels) {
    engine::SceneObject* obj = app.CreateObject("LevelReport");
    app.DontDestroyOnLoad(obj);
    auto* report = obj->AddComponent<LevelReport>();
    // Levels is read only in Write(), so setting it after AddComponent is early enough.
    report->Levels = levels;
    return report;
}

// A non-empty outcome overrides `won`. Counter 3, scene A, won after 12.34 seconds with 5 coins
// and 7 strips gives "level 3 A won time=12.3 coins=5 strips=7". The part before the rescues is
// cut at 255 characters.
std::string LevelReport::Format(const Line& l) {
    char buf[256];
    const char* outcome = !l.outcome.empty() ? l.outcome.c_str() : l.won ? "won" : "lost";
    std::snprintf(buf, sizeof buf, "level %d %s %s time=%.1f coins=%d strips=%d", l.counter, l.scene.c_str(), outcome, l.seconds, l.coins,
                  l.strips);
    std::string out = buf;
    if (l.rescues > 0) out += " rescues=" + std::to_string(l.rescues) + " helped=" + std::to_string(l.helped);
    return out;
}

int32_t LevelReport::Won() const {
    int32_t n = 0;
    for (const Line& l : lines_) n += l.won ? 1 : 0;
    return n;
}

void LevelReport::Start() {
    controller_ = engine::FindObjectOfType<Controllers::GameController>();
    if (!controller_ || !controller_->gameModel) {
        engine::Log::Error("LevelReport: no game controller with a game model in the loaded scenes; nothing is reported");
        return;
    }
    stateConnection_ = controller_->GameModel().StateChangedEvent.Subscribe([this] { OnStateChanged(); });
    moneyConnection_ = controller_->GameModel().LevelMoneyChangedEvent.Subscribe([this](int32_t) { Progress(); });
    // A level that fails to load gets its line here, since Emit() is called only for a level in
    // play.
    loadFailedConnection_ = controller_->LevelLoadFailedEvent.Subscribe([this](int32_t counter, const std::string& scene) {
        playing_ = false;
        Line line;
        line.counter = counter;
        line.scene = scene;
        line.outcome = "error";
        Write(line);
    });
    // A level may already be under way when the report joins.
    if (controller_->GameModel().State == GameState::Game) OnStateChanged();
}

void LevelReport::OnStateChanged() {
    Progress();
    const Models::GameModel& model = controller_->GameModel();
    switch (model.State) {
        case GameState::Game: {
            playing_ = true;
            current_ = Line{};
            current_.counter = model.Level;
            auto* loader = engine::FindObjectOfType<Kernel::HyperLoader>();
            if (loader && loader->CurrentLevel) current_.scene = loader->CurrentLevel->scene;
            else current_.scene = "?";
            startedAt_ = engine::Time::TimeSinceStart();
            // Looked up anew for each level, since every level scene has its own controller.
            level_ = engine::FindObjectOfType<LevelController>();
            if (level_) {
                throwConnection_ = level_->OnTapeThrown.Subscribe([this](Tape*) { ++current_.strips; });
                stageConnection_ = level_->OnStageCompleted.Subscribe([this](int32_t) { Progress(); });
            }
            break;
        }
        case GameState::LevelCompleted:
            // Emit() clears playing_, so a level already written, here or as stuck, gets no second
            // line.
            if (playing_) Emit(true);
            break;
        case GameState::LevelFailed:
            if (playing_) Emit(false);
            break;
        case GameState::Loading:
            playing_ = false;
            throwConnection_.Disconnect();
            stageConnection_.Disconnect();
            break;
        default:
            break;
    }
}

void LevelReport::Update() {
    if (StuckSeconds <= 0.0 || !controller_) return;
    const double now = engine::Time::TimeSinceStart();
    if (now - lastProgressAt_ < StuckSeconds) return;
    // Restarts the wait, so the next stuck line is at least another StuckSeconds away.
    Progress();
    const Models::GameModel& model = controller_->GameModel();
    // current_ holds what was gathered so far, including the strips. Rescue counts are filled in
    // only by Emit(), so a stuck line never names them.
    Line line = current_;
    if (!playing_) {
        // Stuck outside play (a start menu nobody leaves, a screen that never closes).
        line = Line{};
        line.counter = model.Level;
        auto* loader = engine::FindObjectOfType<Kernel::HyperLoader>();
        line.scene = loader && loader->CurrentLevel ? loader->CurrentLevel->scene : "?";
    } else {
        line.seconds = now - startedAt_;
    }
    // Cleared before SkipLevel(), so that state changes it causes do not write a second line for
    // this level.
    playing_ = false;
    line.outcome = "stuck";
    line.coins = model.LevelMoney;
    engine::Log::Error("level {0} ({1}) made no progress for {2} seconds of game time (state {3}); it counts as stuck", line.counter,
                       line.scene, static_cast<int>(StuckSeconds), Models::GameStateName(model.State));
    Write(line);
    engine::App* app = engine::App::Current();
    // Write() may have just ended the run, and then there is nothing to skip.
    if (app->QuitRequested()) return;
    if (model.State == GameState::Loading) {
        engine::Log::Error("the level load itself does not finish; the run ends");
        app->Quit();
        return;
    }
    controller_->SkipLevel();
}

void LevelReport::Emit(bool won) {
    playing_ = false;
    const Models::GameModel& model = controller_->GameModel();
    current_.won = won;
    current_.seconds = engine::Time::TimeSinceStart() - startedAt_;
    current_.coins = model.LevelMoney;
    current_.rescues = 0;
    current_.helped = 0;
    // Counted from the stages in the loaded scene, so this has to run before the next level
    // replaces them.
    for (StageRV* s : engine::FindObjectsOfType<StageRV>()) {
        ++current_.rescues;
        if (s->AgreedToHelp()) ++current_.helped;
    }
    Write(current_);
}

void LevelReport::Write(const Line& line) {
    lines_.push_back(line);
    const std::string text = Format(line);
    if (Sink) {
        Sink(text);
    } else {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    // Stuck and error lines count too.
    if (Levels > 0 && static_cast<int32_t>(lines_.size()) >= Levels) engine::App::Current()->Quit();
}
