#include "play/BotInputProvider.h"

#include "ads/LocalAdNetwork.h"
#include "ads/LocalAdOverlay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/controllers/GameController.h"
#include "core/models/GameModel.h"
#include "enemies/Enemy.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "core/kernel/AdHooks.h"
#include "play/InputManager.h"
#include "play/LevelController.h"
#include "play/PlayBackInputProvider.h"
#include "play/Player.h"
#include "stages/IRescueHazard.h"
#include "stages/Stage.h"

using Models::GameState;

// Runs the bot once per frame, after input and UI have taken this frame's pointer.
class BotInputProvider::Driver : public engine::Subsystem {
public:
    explicit Driver(std::shared_ptr<BotInputProvider> bot) : bot_(std::move(bot)) {}
    const char* Name() const override { return "Bot"; }
    void BeginFrame() override { bot_->Tick(engine::Time::UnscaledDeltaTime()); }

private:
    std::shared_ptr<BotInputProvider> bot_;
};

// Queues, one frame ahead, what the recording answers for the next frame: the runtime applies the
// queue at the start of that frame, so the screens see each recorded press when gameplay does.
class BotInputProvider::Follower : public engine::Subsystem {
public:
    explicit Follower(std::shared_ptr<PlayBackInputProvider> recording) : recording_(std::move(recording)) {}
    const char* Name() const override { return "Replay finger"; }
    void BeginFrame() override {
        const double next = engine::Time::TimeSinceLevelLoad() + engine::Time::DeltaTime();
        const InputSnapshot s = recording_->GetSnapshot(next);
        const glm::vec2 p(s.inputPosition);
        if (s.inputDown) engine::Input::QueueButton(0, true, p);
        if (s.inputUp) engine::Input::QueueButton(0, false, p);
        if (!s.inputDown && !s.inputUp) engine::Input::QueueMove(p);
    }

private:
    std::shared_ptr<PlayBackInputProvider> recording_;
};

namespace {

// A strip lands roughly this fast; enough to lead a running enemy.
constexpr float kStripSpeed = 25.0f;
// Frames of a drag at 60 frames a second: quick, but not a teleport.
constexpr int kMinDragFrames = 8;
constexpr int kMaxDragFrames = 13;
// Seconds a screen may ignore the bot before it falls back on the game controller.
constexpr float kGiveUpSeconds = 6.0f;

glm::vec2 ScreenSize() { return {float(engine::Screen::Width()), float(engine::Screen::Height())}; }

bool OnScreen(glm::vec2 p, float margin) {
    glm::vec2 s = ScreenSize();
    return p.x >= margin && p.y >= margin && p.x <= s.x - margin && p.y <= s.y - margin;
}

bool IsUnder(engine::Transform* t, const engine::Transform* root) {
    for (; t; t = t->Parent())
        if (t == root) return true;
    return false;
}

// Lower-case words of a name: "NoButton" gives "no button", "Claim_x3" gives "claim x3".
void AppendWords(const std::string& name, std::string& out) {
    char prev = ' ';
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80) {  // keep text shown to the player as it stands
            out += c;
        } else if (std::isupper(u) && std::islower(static_cast<unsigned char>(prev))) {
            out += ' ';
            out += static_cast<char>(std::tolower(u));
        } else if (std::isalnum(u)) {
            out += static_cast<char>(std::tolower(u));
        } else {
            out += ' ';
        }
        prev = c;
    }
    out += ' ';
}

void CollectTexts(engine::Transform& t, std::string& out, int depth) {
    if (depth > 3) return;
    if (auto* text = t.GetSceneObject()->GetComponent<engine::Text>()) AppendWords(text->GetText(), out);
    // A button that shows the video icon offers a video, whatever its label says ("免费领取").
    if (auto* image = t.GetSceneObject()->GetComponent<engine::Image>())
        if (image->Sprite && image->Sprite->AssetPath() == "ui:icon/video") out += "video ";
    for (engine::Transform* c : t.Children()) CollectTexts(*c, out, depth + 1);
}

// `w` with a space after it and a space or the start before it (the words end with a space).
bool HasWord(const std::string& words, const char* w) {
    const size_t n = std::strlen(w);
    for (size_t at = words.find(w); at != std::string::npos; at = words.find(w, at + 1))
        if ((at == 0 || words[at - 1] == ' ') && at + n < words.size() && words[at + n] == ' ') return true;
    return false;
}
bool HasText(const std::string& words, const char* w) { return words.find(w) != std::string::npos; }

}  // namespace

BotInputProvider::BotInputProvider(Settings settings) : settings_(settings), rng_(settings.seed ^ 0x9E3779B97F4A7C15ull) {
    buttonScratch_.reserve(64);
    enemyScratch_.reserve(64);
    wordsScratch_.reserve(256);
    bestWords_.reserve(256);
}

std::shared_ptr<BotInputProvider> BotInputProvider::Install(engine::App& app, Settings settings) {
    auto bot = std::make_shared<BotInputProvider>(settings);
    InputManager::Provider = bot;
    app.AddSubsystem<Driver>(bot);
    engine::Log::Info("the bot plays (seed {0}, videos {1})", settings.seed, settings.acceptVideos ? "accepted" : "declined");
    return bot;
}

void BotInputProvider::FollowRecording(engine::App& app, std::shared_ptr<PlayBackInputProvider> recording) {
    if (recording) app.AddSubsystem<Follower>(std::move(recording));
}

glm::vec3 BotInputProvider::mousePosition() { return glm::vec3(engine::Input::MousePosition(), 0.0f); }
bool BotInputProvider::GetMouseButtonUp(int button) { return engine::Input::GetMouseButtonUp(button); }
bool BotInputProvider::GetMouseButton(int button) { return engine::Input::GetMouseButton(button); }
bool BotInputProvider::GetMouseButtonDown(int button) { return engine::Input::GetMouseButtonDown(button); }
bool BotInputProvider::GetKeyDown(engine::Key key) { return engine::Input::GetKeyDown(key); }
bool BotInputProvider::GetKeyUp(engine::Key key) { return engine::Input::GetKeyUp(key); }

float BotInputProvider::Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

int BotInputProvider::ButtonPreference(const std::string& words, bool acceptVideos, bool inLevel) {
    // Never: the menus around the game and anything the bot has no business in.
    for (const char* w : {"shop", "settings", "setting", "sound", "vibration", "privacy", "agreement", "debug", "console",
                          "pause", "store", "skins", "guns"})
        if (HasWord(words, w)) return 0;
    if (HasText(words, "商店") || HasText(words, "设置")) return 0;
    bool video = false;
    for (const char* w : {"extra", "revive", "video", "rewarded", "rv", "watch", "ad", "help", "accept", "double"})
        if (HasWord(words, w)) video = true;
    if (HasText(words, "复活") || HasText(words, "视频") || HasText(words, "广告")) video = true;
    bool decline = false;
    for (const char* w : {"no", "skip", "decline", "later", "refuse", "nothanks", "lose"})
        if (HasWord(words, w)) decline = true;
    if (HasText(words, "不") || HasText(words, "跳过") || HasText(words, "放弃")) decline = true;
    // A video it asked for is watched to its end, never skipped.
    if (acceptVideos && HasText(words, "跳过")) return 0;
    if (acceptVideos && video) return 60;
    if (decline) return 50;
    if (video) return 0;
    for (const char* w : {"claim", "next", "continue", "restart", "retry", "ok", "collect", "get", "play", "tap", "start"})
        if (HasWord(words, w)) return inLevel ? 0 : 40;
    if (HasText(words, "领取") || HasText(words, "继续") || HasText(words, "下一") || HasText(words, "重新")) return inLevel ? 0 : 40;
    if (HasWord(words, "close")) return inLevel ? 0 : 20;
    return inLevel ? 0 : 1;
}

bool BotInputProvider::PlanDrag(const engine::Camera& cam, const glm::vec3& aim, float length, float degrees, glm::vec2& from,
                                glm::vec2& to, float* kept) {
    glm::vec3 p = cam.WorldToScreenPoint(aim);
    if (!(p.z > 0.5f) || !OnScreen(glm::vec2(p), 4.0f)) return false;
    // Pixels per world unit at the depth the strip is drawn (the level draws it 10 units out).
    constexpr float kDrawDepth = 10.0f;
    glm::vec3 a = cam.ScreenToWorldPoint(glm::vec3(p.x, p.y, kDrawDepth));
    glm::vec3 b = cam.ScreenToWorldPoint(glm::vec3(p.x + 100.0f, p.y, kDrawDepth));
    float unit = glm::length(b - a);
    if (!(unit > 1e-4f)) return false;
    float pixels = length * 100.0f / unit;
    float rad = glm::radians(degrees);
    glm::vec2 half = glm::vec2(std::cos(rad), std::sin(rad)) * (pixels * 0.5f);
    glm::vec2 centre(p.x, p.y);
    from = centre - half;
    to = centre + half;
    // A drag that leaves the screen is cut back evenly, so the middle stays on the aim point.
    glm::vec2 s = ScreenSize();
    float scale = 1.0f;
    for (glm::vec2 q : {from, to}) {
        for (int axis = 0; axis < 2; ++axis) {
            float d = q[axis] - centre[axis];
            if (std::fabs(d) < 1e-3f) continue;
            float limit = d > 0 ? (s[axis] - 1.0f - centre[axis]) : (1.0f - centre[axis]);
            scale = std::min(scale, std::max(0.0f, limit / d));
        }
    }
    from = centre - half * scale;
    to = centre + half * scale;
    if (kept) *kept = scale;
    return true;
}

void BotInputProvider::Start(glm::vec2 from, glm::vec2 to, int moveFrames, int holdFrames) {
    gesture_ = Gesture{from, to, moveFrames, holdFrames, 0, true};
    StepGesture();
}

void BotInputProvider::StepGesture() {
    if (!gesture_.active) return;
    const int f = gesture_.frame++;
    if (f == 0) {
        engine::Input::QueueButton(0, true, gesture_.from);
        return;
    }
    if (f <= gesture_.moveFrames) {
        float t = float(f) / float(gesture_.moveFrames);
        // Eased like a finger: quick in the middle, slow at both ends.
        t = t * t * (3.0f - 2.0f * t);
        engine::Input::QueueMove(glm::mix(gesture_.from, gesture_.to, t));
        return;
    }
    if (f <= gesture_.moveFrames + gesture_.holdFrames) return;
    engine::Input::QueueButton(0, false, gesture_.to);
    gesture_.active = false;
    restTime_ = 0.0f;
}

bool BotInputProvider::InLevel(const Models::GameModel& model) { return model.State == GameState::Game; }

void BotInputProvider::Tick(float dt) {
    if (gesture_.active) {
        StepGesture();
        return;
    }
    // An ad on screen is watched to its end, as a player who accepted it would: no skip, no
    // taps, and the waits of the screens under it do not run meanwhile.
    if (Kernel::Advertising::LocalAdNetwork::Shared().CurrentShow().active) {
        fruitlessVideoPresses_ = 0;
        return;
    }
    restTime_ += dt;
    // Looked up once: the controller lives for the whole run, the player for one level.
    if (!controller_) controller_ = engine::FindObjectOfType<Controllers::GameController>();
    Controllers::GameController* controller = controller_.Get();
    if (!controller || !controller->gameModel) return;
    const Models::GameModel& model = controller->GameModel();
    const int state = static_cast<int>(model.State);
    if (state != lastState_) {
        lastState_ = state;
        startOfferTried_ = false;
        fruitlessVideoPresses_ = 0;
        stateTime_ = 0.0f;
        stuckTime_ = 0.0f;
    }
    stateTime_ += dt;

    switch (model.State) {
        case GameState::StartMenu:
            // Offers on the start screen (the wide tape) are taken once, when videos are accepted.
            if (settings_.acceptVideos && !startOfferTried_ && stateTime_ >= settings_.settleSeconds && restTime_ >= 0.5f) {
                startOfferTried_ = true;
                if (PressBestButton(false, false, true)) break;
            }
            if (stateTime_ >= settings_.settleSeconds && restTime_ >= 1.0f) TapFreeSpot();
            // A boot scene without a start panel (a test boot, a screen that failed to load) would
            // keep the run here for ever: the controller's own operation starts the level.
            if (stateTime_ >= settings_.settleSeconds + kGiveUpSeconds) {
                engine::Log::Warning("bot: nothing on screen started the level; starting it through the game controller");
                controller->BeginGame();
            }
            break;
        case GameState::Game:
            // An offer in the middle of a level (a gun pick-up, a rescue) waits for an answer.
            scanTime_ += dt;
            if (RescueOfferUp()) {
                // The level takes no strips meanwhile: read the offer, then answer it.
                offerTime_ += dt;
                if (offerTime_ >= settings_.settleSeconds && restTime_ >= 0.3f && scanTime_ >= 0.25f) {
                    scanTime_ = 0.0f;
                    PressBestButton(true);
                }
                break;
            }
            offerTime_ = 0.0f;
            // A masher's strips leave no long rest, yet it still answers an offer on screen.
            if (stateTime_ >= 0.3f && restTime_ >= (settings_.mash ? 0.2f : settings_.settleSeconds) && scanTime_ >= 0.25f) {
                scanTime_ = 0.0f;
                if (PressBestButton(true)) break;
            }
            if (settings_.mash) MashStage();
            else PlayStage();
            break;
        case GameState::LevelCompleted:
        case GameState::LevelFailed:
        case GameState::ItemUnlocked:
            if (stateTime_ < settings_.settleSeconds || restTime_ < settings_.settleSeconds) break;
            if (PressBestButton(false)) {
                stuckTime_ = 0.0f;
                break;
            }
            stuckTime_ += dt;
            // A screen whose buttons the bot cannot read: a tap in a free spot may dismiss it; if
            // nothing does, the controller's own operations move on as the buttons would.
            if (stuckTime_ > kGiveUpSeconds && stuckTime_ - dt <= kGiveUpSeconds) TapFreeSpot();
            if (stuckTime_ > 2.0f * kGiveUpSeconds) {
                stuckTime_ = 0.0f;
                if (model.State == GameState::LevelFailed) {
                    engine::Log::Warning("bot: no button on the lose screen; restarting the level through the game controller");
                    controller->RestartLevel(false);
                } else {
                    engine::Log::Warning("bot: no button on the result screen; going on through the game controller");
                    controller->NextLevel(false);
                }
            }
            break;
        case GameState::Shop:
            // The bot never shops; a close button brings it back.
            if (stateTime_ >= settings_.settleSeconds && restTime_ >= 1.0f) PressBestButton(false, true);
            break;
        default:
            break;
    }
}

bool BotInputProvider::PressBestButton(bool inLevel, bool closeOnly, bool videoOnly) {
    engine::UiSystem* ui = engine::UiSystem::Current();
    if (!ui) return false;
    engine::App::Current()->CollectObjectsOfType(buttonScratch_);
    engine::Button* best = nullptr;
    glm::vec2 bestAt{0.0f};
    int bestScore = 0;
    std::string& bestWords = bestWords_;  // kept lists: the bot looks at the buttons often
    bestWords.clear();
    for (engine::Button* b : buttonScratch_) {
        if (!b->IsInteractable()) continue;
        if (Kernel::Advertising::LocalAdOverlay::Owns(b)) continue;  // the ads' own buttons (banner, skip)
        auto* rect = b->GetSceneObject()->GetComponent<engine::RectTransform>();
        if (!rect) continue;
        glm::vec2 c[4];
        if (!rect->GetScreenCorners(c)) continue;
        glm::vec2 centre = (c[0] + c[2]) * 0.5f;
        if (!OnScreen(centre, 2.0f)) continue;
        // Only a button the finger would really hit: the top-most element there is it or its child.
        engine::Graphic* hit = ui->Raycast(centre);
        if (!hit || !IsUnder(&hit->GetTransform(), &b->GetTransform())) continue;
        std::string& words = wordsScratch_;
        words.clear();
        AppendWords(b->GetName(), words);
        if (engine::Transform* parent = b->GetTransform().Parent()) AppendWords(parent->GetSceneObject()->GetName(), words);
        CollectTexts(b->GetTransform(), words, 0);
        // A player who wants the video but gets none (no network, nothing loaded) takes the other
        // answer after a few tries instead of pressing for ever.
        int score = ButtonPreference(words, settings_.acceptVideos && fruitlessVideoPresses_ < kVideoTries, inLevel);
        if (inLevel && score < 50) continue;
        if (closeOnly) score = HasWord(words, "close") || HasWord(words, "back") ? 20 : 0;
        if (videoOnly && score < 60) continue;
        if (score > bestScore) {
            bestScore = score;
            best = b;
            bestAt = centre;
            bestWords = words;
        }
    }
    if (!best) return false;
    if (bestScore >= 60) ++fruitlessVideoPresses_;  // undone when the video shows
    ++buttonsPressed_;
    lastButton_ = best->GetName();
    engine::Log::Debug("bot: presses {0} ({1})", lastButton_, bestWords);
    Start(bestAt, bestAt, 0, 3);
    return true;
}

void BotInputProvider::TapFreeSpot() {
    // The start panel covers the screen under the buttons: any spot not on a button starts.
    glm::vec2 s = ScreenSize();
    engine::UiSystem* ui = engine::UiSystem::Current();
    const glm::vec2 spots[] = {{0.5f, 0.45f}, {0.5f, 0.6f}, {0.3f, 0.35f}, {0.7f, 0.55f}, {0.5f, 0.3f}};
    glm::vec2 chosen = spots[0] * s;
    for (glm::vec2 f : spots) {
        glm::vec2 p = f * s;
        engine::Graphic* hit = ui ? ui->Raycast(p) : nullptr;
        bool onButton = false;
        for (engine::Transform* t = hit ? &hit->GetTransform() : nullptr; t; t = t->Parent())
            if (t->GetSceneObject()->GetComponent<engine::Button>()) onButton = true;
        if (!onButton) {
            chosen = p;
            break;
        }
    }
    chosen += glm::vec2(Uniform(-12.0f, 12.0f), Uniform(-12.0f, 12.0f));
    Start(chosen, chosen, 0, 3);
}

Player* BotInputProvider::FindPlayer() const {
    if (!player_) player_ = engine::FindObjectOfType<Player>();
    return player_.Get();
}

Stage* BotInputProvider::RunningStage() const {
    if (Player* player = FindPlayer()) {
        if (player->IsDead()) return nullptr;
        Stage* s = player->CurrentStage();
        if (s && !s->IsComplete()) return s;
    }
    if (!player_ || player_.Id() != stagesOf_) {
        stages_.clear();
        engine::App::Current()->CollectObjectsOfType(stageScratch_, true);
        for (Stage* s : stageScratch_) stages_.emplace_back(s);
        stagesOf_ = player_.Id();
    }
    Stage* running = nullptr;
    for (const auto& ref : stages_) {
        Stage* s = ref.Get();
        if (!s || !s->GetSceneObject()->ActiveInHierarchy()) continue;
        if (s->IsBegin() && !s->IsComplete()) running = s;  // the latest begun stage is where the player stands
    }
    return running;
}

Enemy* BotInputProvider::PickTarget(Stage& stage, const glm::vec3& from, const engine::Camera* cam) const {
    // The most dangerous enemy is the one running at the player and closest to him; idle ones
    // count as farther, so a charge is always answered first. One at the very edge of the view
    // would only get a strip cut short, so it waits until the player has turned to it.
    Enemy* best = nullptr;
    float bestKey = std::numeric_limits<float>::max();
    const float width = float(engine::Screen::Width());
    stage.CollectEnemies(enemyScratch_);
    for (Enemy* e : enemyScratch_) {
        if (!e || e->IsKilled() || !e->Attachable()) continue;
        glm::vec3 d = e->GetTransform().Position() - from;
        d.y = 0.0f;
        float key = glm::length(d);
        if (!e->IsState({Enemy::State::MoveToPlayer, Enemy::State::Attack})) key += 100.0f;
        if (cam) {
            glm::vec3 p = cam->WorldToScreenPoint(AimPoint(*e));
            if (!(p.z > 0.5f) || p.x < width * 0.07f || p.x > width * 0.93f) key += 1000.0f;
        }
        if (key < bestKey) {
            bestKey = key;
            best = e;
        }
    }
    return best;
}

glm::vec3 BotInputProvider::AimPoint(Enemy& enemy) const {
    // Between chest and head: the strip wraps the arms and clears a low wall in front.
    if (enemy.SpineRB && enemy.HeadRB)
        return glm::mix(enemy.SpineRB->GetTransform().Position(), enemy.HeadRB->GetTransform().Position(), 0.4f);
    if (enemy.SpineRB) return enemy.SpineRB->GetTransform().Position();
    return enemy.GetTransform().Position() + glm::vec3(0.0f, 1.1f, 0.0f);
}

void BotInputProvider::MashStage() {
    constexpr float kMashPeriod = 0.5f;
    constexpr float kRows[] = {0.35f, 0.5f, 0.65f};  // from the top of the screen
    // The gesture itself takes part of the period; the rest is the pause before the next press.
    constexpr int kMashDragFrames = 10;
    // It does not wait for a stop either: the recording it stands for kept throwing on the walk.
    if (restTime_ < kMashPeriod - float(kMashDragFrames + 2) / 60.0f) return;
    if (Player* player = FindPlayer(); !player || player->IsDead()) return;
    const glm::vec2 s = ScreenSize();
    const float y = kRows[mashRow_] * s.y;
    mashRow_ = (mashRow_ + 1) % 3;
    // Alternate the direction, as a thumb going back and forth would.
    glm::vec2 from(0.04f * s.x, y), to(0.96f * s.x, y);
    if (stripsDragged_ % 2 == 1) std::swap(from, to);
    ++stripsDragged_;
    engine::Log::Debug("bot: mash strip {0}, drag ({1}, {2}) to ({3}, {4})", stripsDragged_, int(from.x), int(from.y), int(to.x), int(to.y));
    Start(from, to, kMashDragFrames, 1);
}

void BotInputProvider::PlayStage() {
    const float clumsiness = 1.0f - std::clamp(settings_.skill, 0.0f, 1.0f);
    const float quickPause = 0.2f + 0.5f * clumsiness * kMaxExtraReaction;
    const float throwPause = settings_.throwPause + clumsiness * kMaxExtraReaction;
    if (restTime_ < quickPause) return;
    Stage* stage = RunningStage();
    engine::Camera* cam = engine::Camera::Main();
    if (!stage || !cam) return;
    const glm::vec3 eye = cam->GetTransform().Position();
    Player* player = FindPlayer();
    const glm::vec3 self = player ? player->GetTransform().Position() : eye;
    Enemy* target = PickTarget(*stage, self, cam);
    if (!target) {
        // No enemy left to fight: a rescue machine still running gets the strips.
        if (restTime_ >= settings_.throwPause) PinHazard(*stage, *cam);
        return;
    }
    // One that is about to reach the player gets the next strip at once.
    glm::vec3 gap = target->GetTransform().Position() - self;
    gap.y = 0.0f;
    const bool close = target->IsState({Enemy::State::MoveToPlayer, Enemy::State::Attack}) && glm::length(gap) < 6.0f;
    if (!close && restTime_ < throwPause) return;

    glm::vec3 aim = AimPoint(*target);
    if (lastTarget_.Get() == target) {
        // How fast it runs, from where it was when the bot last looked (a frame's rest ago).
        float elapsed = std::max(restTime_, 1e-3f);
        targetVelocity_ = glm::mix(targetVelocity_, (aim - lastTargetPos_) / elapsed, 0.5f);
        if (restTime_ > 1.0f) targetVelocity_ = glm::vec3(0.0f);
    } else {
        targetVelocity_ = glm::vec3(0.0f);
    }
    lastTarget_ = engine::Ref<Enemy>(target);
    lastTargetPos_ = aim;
    if (target->IsState({Enemy::State::MoveToPlayer}) && glm::length(targetVelocity_) < 0.05f && restTime_ < throwPause + 0.05f) {
        return;  // one more frame to see which way it runs
    }

    const int moveFrames = std::uniform_int_distribution<int>(kMinDragFrames, kMaxDragFrames)(rng_);
    const float gestureTime = float(moveFrames + 2) / 60.0f;
    const float flight = glm::length(aim - eye) / kStripSpeed;
    glm::vec3 lead = targetVelocity_ * (gestureTime + flight);
    lead.y = 0.0f;
    aim += lead * (1.0f - clumsiness);
    if (clumsiness > 0.0f) {
        // Only a less skilled bot draws for its error, so the best one throws as it always has.
        const float r = clumsiness * kMaxAimError;
        aim += glm::vec3(Uniform(-r, r), Uniform(-r, r) * 0.6f, Uniform(-r, r) * 0.5f);
    }

    // Neighbours close to the target get the same strip: it is laid along the line through them.
    float length = settings_.stripLength;
    float degrees = Uniform(-18.0f, 18.0f);
    glm::vec3 s0 = cam->WorldToScreenPoint(aim);
    glm::vec3 farthest = aim;
    float farthestDist = 0.0f;
    stage->CollectEnemies(enemyScratch_);
    for (Enemy* e : enemyScratch_) {
        if (!e || e == target || e->IsKilled() || !e->Attachable()) continue;
        glm::vec3 p = AimPoint(*e);
        float d = glm::length(p - aim);
        if (d < 1.6f && d > farthestDist) {
            farthestDist = d;
            farthest = p;
        }
    }
    if (farthestDist > 0.0f) {
        glm::vec3 s1 = cam->WorldToScreenPoint(farthest);
        glm::vec2 dir(s1.x - s0.x, s1.y - s0.y);
        if (glm::length(dir) > 1.0f) {
            degrees = glm::degrees(std::atan2(dir.y, dir.x));
            aim = (aim + farthest) * 0.5f;
            length = std::min(settings_.maxStripLength, farthestDist + settings_.stripLength);
        }
    }
    // Half the strips go right to left, as a person's would.
    if (Uniform(0.0f, 1.0f) < 0.5f) degrees += 180.0f;

    glm::vec2 from, to;
    float kept = 1.0f;
    if (!PlanDrag(*cam, aim, length, degrees, from, to, &kept)) return;
    if (kept < 0.75f) {
        // Near the edge of the screen a strip across would be cut short: lay it up and down.
        glm::vec2 f2, t2;
        float kept2 = 0.0f;
        if (PlanDrag(*cam, aim, length, degrees + 90.0f, f2, t2, &kept2) && kept2 > kept) {
            from = f2;
            to = t2;
        }
    }
    ++stripsDragged_;
    engine::Log::Debug("bot: strip {0} at {1} of {2}, drag ({3}, {4}) to ({5}, {6})", stripsDragged_, target->GetName(), stage->GetName(),
                       int(from.x), int(from.y), int(to.x), int(to.y));
    Start(from, to, moveFrames, std::uniform_int_distribution<int>(1, 2)(rng_));
}

void BotInputProvider::PinHazard(Stage& stage, const engine::Camera& cam) {
    auto* hazard = dynamic_cast<IRescueHazard*>(&stage);
    glm::vec3 part, anchor;
    if (!hazard || !hazard->HazardRunning() || !hazard->SnapTarget(part, anchor)) return;
    // One strip from the machine's part across to the anchor, a little past both ends.
    const glm::vec3 a = cam.WorldToScreenPoint(part), b = cam.WorldToScreenPoint(anchor);
    glm::vec2 dir(b.x - a.x, b.y - a.y);
    float degrees = glm::length(dir) > 1.0f ? glm::degrees(std::atan2(dir.y, dir.x)) : Uniform(-20.0f, 20.0f);
    if (Uniform(0.0f, 1.0f) < 0.5f) degrees += 180.0f;
    const float length = std::min(settings_.maxStripLength, glm::length(anchor - part) + 1.2f);
    const glm::vec3 aim = (part + anchor) * 0.5f + glm::vec3(Uniform(-0.15f, 0.15f), Uniform(-0.15f, 0.15f), 0.0f);
    glm::vec2 from, to;
    if (!PlanDrag(cam, aim, length, degrees, from, to)) return;
    ++stripsDragged_;
    engine::Log::Debug("bot: strip {0} pins the machine of {1}, drag ({2}, {3}) to ({4}, {5})", stripsDragged_, stage.GetName(), int(from.x),
                       int(from.y), int(to.x), int(to.y));
    const int moveFrames = std::uniform_int_distribution<int>(kMinDragFrames, kMaxDragFrames)(rng_);
    Start(from, to, moveFrames, std::uniform_int_distribution<int>(1, 2)(rng_));
}

bool BotInputProvider::RescueOfferUp() const {
    // The rescue view lives with the screens for the whole run: found once and kept while it is
    // live, instead of searched among every component each frame.
    engine::Component* found = rescueView_.Get();
    if (!found || found->IsDestroyed() || !found->GetSceneObject()->ActiveInHierarchy()) {
        found = Kernel::FindImplementer<IRVStageView>();
        rescueView_ = engine::Ref<engine::Component>(found);
    }
    auto* view = dynamic_cast<IRVStageView*>(found);
    return view && view->Processing();
}
