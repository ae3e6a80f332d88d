// One line per finished level for headless runs, so a run of the bot can be read and compared:
//   level <counter> <scene> <won|lost|stuck|error> time=<seconds> coins=<n> strips=<n>
// It follows the game model: a level starts when play begins and ends at the victory or the
// defeat. A level whose scene did not load is an "error" line; a level that makes no progress (a
// change of game state, a stage cleared, coins earned) for StuckSeconds of game time is a "stuck"
// line and is skipped, so a bad tuning file cannot hang a batch run. After the asked number of lines it
// ends the run. It lives for the whole run.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace engine {
class App;
}
namespace Controllers {
class GameController;
}
class LevelController;

class LevelReport : public engine::Component {
public:
    struct Line {
        int32_t counter = 0;   // the level counter while it was played (0 = first level)
        std::string scene;
        bool won = false;
        double seconds = 0.0;  // from the first touch to the end
        int32_t coins = 0;     // coins collected in the level
        int32_t strips = 0;    // strips thrown
        int32_t rescues = 0;   // rescue stops in the level (the line names them only when there are some)
        int32_t helped = 0;    // of those, the ones where the player watched the video and fought
        std::string outcome;   // "stuck" or "error"; empty: won or lost as `won` says
    };

    // Ends the run after this many finished levels; below 1 never.
    int32_t Levels = -1;
    // Game seconds without progress after which a level counts as stuck (0: never).
    double StuckSeconds = 240.0;
    // Where the lines go; standard output when not set.
    std::function<void(const std::string&)> Sink;

    // A report that lives across level loads.
    static LevelReport* Install(engine::App& app, int32_t levels);
    static std::string Format(const Line& line);

    const std::vector<Line>& Lines() const { return lines_; }
    int32_t Won() const;

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void OnStateChanged();
    void Emit(bool won);
    void Write(const Line& line);
    void Progress() { lastProgressAt_ = engine::Time::TimeSinceStart(); }

    engine::Ref<Controllers::GameController> controller_;
    engine::Ref<LevelController> level_;
    engine::ScopedConnection stateConnection_;
    engine::ScopedConnection throwConnection_;
    engine::ScopedConnection stageConnection_;
    engine::ScopedConnection moneyConnection_;
    engine::ScopedConnection loadFailedConnection_;
    double lastProgressAt_ = 0.0;
    std::vector<Line> lines_;
    bool playing_ = false;
    Line current_;
    double startedAt_ = 0.0;
};
