// An input source that plays the game by itself, for demos and for the headless runs that check
// the campaign can be won. It moves a pretend finger: the finger's presses, drags and releases are
// queued into the runtime's pointer input, so the screens' buttons and the level's tape both see
// exactly what a person's finger would give them, and a recording made while it plays replays
// the same game. It taps the start panel, drags a strip across the most dangerous enemy of the
// running stage as the level camera sees it, and presses the result screens' buttons, declining
// videos unless told to accept them. Its choices come from its own generator seeded from the run's
// seed, so it leaves the game's random sequence as it would be with a person playing.
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Subsystem.h"
#include "play/IInputProvider.h"

namespace engine {
class App;
class Button;
class Camera;
}  // namespace engine
namespace Models {
class GameModel;
}
namespace Controllers {
class GameController;
}
class Enemy;
class PlayBackInputProvider;
class Player;
class Stage;

class BotInputProvider : public IInputProvider {
public:
    struct Settings {
        uint64_t seed = 1;
        bool acceptVideos = false;   // press the video offers instead of declining them
        float settleSeconds = 0.6f;  // a screen is given this long to tween in before it is pressed
        float throwPause = 0.45f;    // rest between the release of one strip and the next press
        float stripLength = 2.0f;    // world length of a strip across one enemy
        float maxStripLength = 5.0f; // a group may get a longer one
        // 1: the bot at its best. Below it, every throw comes later (a slower reaction), leads a
        // running enemy less and lands up to (1 - skill) * kMaxAimError metres off the aim point.
        float skill = 1.0f;
        // Aims at nothing: a screen-wide strip every half second at three fixed heights in turn,
        // the way a player who only mashes would play. Screens are answered as usual. It shows
        // whether a level can be won without aiming.
        bool mash = false;
    };
    static constexpr float kMaxAimError = 2.4f;
    static constexpr float kMaxExtraReaction = 0.9f;

    explicit BotInputProvider(Settings settings);

    // Makes a bot the game's input source and drives it from the frame (after the UI has read the
    // pointer, so its finger moves land in the next frame like a person's would).
    static std::shared_ptr<BotInputProvider> Install(engine::App& app, Settings settings);
    // For a replay: the pretend finger follows the recording, so the screens (which read the
    // runtime's pointer, not the input source) get the recorded taps too, in the same frames.
    static void FollowRecording(engine::App& app, std::shared_ptr<PlayBackInputProvider> recording);

    // ---- IInputProvider: the pretend finger as the runtime saw it this frame ----
    glm::vec3 mousePosition() override;
    bool GetMouseButtonUp(int button) override;
    bool GetMouseButton(int button) override;
    bool GetMouseButtonDown(int button) override;
    bool GetKeyDown(engine::Key key) override;
    bool GetKeyUp(engine::Key key) override;

    // One decision; run once per frame by the driver.
    void Tick(float dt);

    // What it did, for reports and tests.
    int32_t StripsDragged() const { return stripsDragged_; }
    int32_t ButtonsPressed() const { return buttonsPressed_; }
    const std::string& LastButton() const { return lastButton_; }

    // How much a button's name and label say about pressing it: above 0 worth pressing (higher is
    // preferred), 0 or below never. Video offers count only when videos are accepted.
    static int ButtonPreference(const std::string& words, bool acceptVideos, bool inLevel);

    // The drag, in screen pixels, that lays a strip of `length` world units across `aim` as the
    // camera sees it, along the screen angle `degrees`. False when the point is not in view. A
    // drag that would leave the screen is cut back evenly; `kept` tells how much of it is left.
    static bool PlanDrag(const engine::Camera& cam, const glm::vec3& aim, float length, float degrees,
                         glm::vec2& from, glm::vec2& to, float* kept = nullptr);

private:
    struct Gesture {
        glm::vec2 from{0.0f};
        glm::vec2 to{0.0f};
        int moveFrames = 0;
        int holdFrames = 0;
        int frame = 0;
        bool active = false;
    };
    class Driver;
    class Follower;

    void StepGesture();
    void Start(glm::vec2 from, glm::vec2 to, int moveFrames, int holdFrames);
    bool InLevel(const Models::GameModel& model);
    void PlayStage();
    void MashStage();
    // closeOnly: only a button that closes the screen (the shop: the bot buys nothing);
    // videoOnly: only a video offer (taken when videos are accepted).
    bool PressBestButton(bool inLevel, bool closeOnly = false, bool videoOnly = false);
    // The rescue offer is up (or just went): the level takes no strips.
    bool RescueOfferUp() const;
    // A strip tying a rescue stop's running machine to its nearest anchor.
    void PinHazard(Stage& stage, const engine::Camera& cam);
    void TapFreeSpot();
    Player* FindPlayer() const;
    Stage* RunningStage() const;
    Enemy* PickTarget(Stage& stage, const glm::vec3& from, const engine::Camera* cam) const;
    glm::vec3 AimPoint(Enemy& enemy) const;
    float Uniform(float lo, float hi);

    Settings settings_;
    std::mt19937_64 rng_;
    Gesture gesture_;
    int lastState_ = -1;
    bool startOfferTried_ = false;
    static constexpr int32_t kVideoTries = 3;
    int32_t fruitlessVideoPresses_ = 0;  // video offers pressed on this screen that showed nothing
    float offerTime_ = 0.0f;        // seconds the rescue offer has been up  // the start screen's video offer was looked for
    float stateTime_ = 0.0f;     // seconds in the current game state
    float restTime_ = 0.0f;      // seconds since the last gesture ended
    float stuckTime_ = 0.0f;     // seconds on a result screen with nothing pressed
    float scanTime_ = 0.0f;      // seconds since the level's screen was last searched for an offer
    engine::Ref<Controllers::GameController> controller_;
    mutable engine::Ref<Player> player_;
    mutable engine::Ref<engine::Component> rescueView_;
    mutable std::vector<Enemy*> enemyScratch_;  // a stage's enemies, refilled where they are read
    // The level's stages in creation order, gathered once per player (a level load brings a new one).
    mutable std::vector<engine::Ref<Stage>> stages_;
    mutable std::vector<Stage*> stageScratch_;
    mutable engine::ObjectId stagesOf_{};
    engine::Ref<Enemy> lastTarget_;
    glm::vec3 lastTargetPos_{0.0f};
    glm::vec3 targetVelocity_{0.0f};
    int mashRow_ = 0;
    int32_t stripsDragged_ = 0;
    int32_t buttonsPressed_ = 0;
    std::string lastButton_;
    std::vector<engine::Button*> buttonScratch_;
    std::string wordsScratch_, bestWords_;
};
