/*
 * Keeps the counter's text and visibility in step with the game model and runs the burst of coin
 * pictures. Start subscribes to the model's events, whose handlers end in Refresh; a state change
 * also picks Show or Hide. Collect launches the coins and lists them in flying_, Landed and
 * StopCoins take them off again, and a non-empty list keeps the counter shown whatever the state.
 * GameModel must be set before Start, or nothing is subscribed.
 */
#include "screens/coins/CoinCounterView.h"

#include <algorithm>
#include <limits>

#include "core/kernel/HyperCore.h"
#include "core/utils/IntEx.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<CoinCounterView> reg_ = engine::TypeBuilder<CoinCounterView>("CoinCounterView")
                                                       .Base<HyperView>()
                                                       .Field("Text", &CoinCounterView::Text)
                                                       .Field("spawnDuration", &CoinCounterView::spawnDuration)
                                                       .Field("collectDuration", &CoinCounterView::collectDuration)
                                                       .Field("coinPrefab", &CoinCounterView::coinPrefab);

void CoinCounterView::Awake() {
    engine::TweenSubsystem::Ensure();
    HyperView::Awake();
}

void CoinCounterView::Start() {
    if (!GameModel) {
        engine::Log::Error("{0}: CoinCounterView found no game model; the counter stays hidden", GetName());
        return;
    }
    // The handlers hold a Ref and test it, so an event that comes after the view is gone does
    // nothing. The amounts passed by the money events are ignored because the text shows a sum
    // that Refresh reads afresh.
    engine::Ref<CoinCounterView> self(this);
    stateConn_ = GameModel->StateChangedEvent.Subscribe([self] {
        if (self) self->OnStateChanged();
    });
    moneyConn_ = GameModel->MoneyChangedEvent.Subscribe([self](int32_t) {
        if (self) self->Refresh();
    });
    levelMoneyConn_ = GameModel->LevelMoneyChangedEvent.Subscribe([self](int32_t) {
        if (self) self->Refresh();
    });
    OnStateChanged();  // the state the game is already in
}

void CoinCounterView::Refresh() {
    if (!Text || !GameModel) return;
    // The level's coins count on top of the balance while they are still unpaid; a won level has
    // paid them into the balance already (and keeps them for its victory screen), so counting them
    // again would show them twice.
    const bool unpaid = GameModel->State == Models::GameState::Game;
    // Added in 64 bits, since two large 32-bit amounts could overflow: 2,147,483,000 plus 1,000 is
    // held at 2,147,483,647 by the clamp instead of turning negative.
    int64_t total = int64_t(GameModel->Money) + (unpaid ? GameModel->LevelMoney : 0);
    total = std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    Text->SetText(Utils::IntEx::KiloFormat(static_cast<int32_t>(total)));
}

void CoinCounterView::OnStateChanged() {
    using Models::GameState;
    // Level is 0 during the first level, which therefore shows no counter; flying coins override
    // both tests.
    bool playing = GameModel->State == GameState::Game || GameModel->State == GameState::Shop;
    if ((playing && GameModel->Level > 0) || CoinsFlying()) Show();
    else Hide();
    // Needed even when no amount changed: leaving the Game state alone alters whether the level's
    // coins are added.
    Refresh();
}

void CoinCounterView::Landed(const engine::Ref<engine::SceneObject>& coin) {
    // Dead references are dropped along with the landed coin; a coin destroyed elsewhere would
    // otherwise keep the list non-empty and the counter on screen.
    flying_.erase(std::remove_if(flying_.begin(), flying_.end(), [&](const engine::Ref<engine::SceneObject>& r) { return !r || r == coin; }),
                  flying_.end());
    if (coin) engine::Destroy(coin.Get());
    // The last coin gives the decision back to the game state, which may hide the counter now.
    if (flying_.empty() && GameModel) OnStateChanged();
}

void CoinCounterView::StopCoins() {
    // Stopped first, so that the routine launches no more coins after the list is emptied.
    burst_.Stop();
    std::vector<engine::Ref<engine::SceneObject>> gone;
    // flying_ has to be empty before OnStateChanged below, or CoinsFlying would still hold the
    // counter open.
    gone.swap(flying_);
    for (auto& coin : gone)
        if (coin) {
            engine::Destroy(coin.Get());
            // Hidden at once: a destroyed object stays until the end of the frame.
            coin->SetActive(false);
        }
    if (GameModel) OnStateChanged();
}

void CoinCounterView::Bump() {
    engine::SceneObject* target = View ? View.Get() : GetSceneObject();
    engine::Transform* tr = &target->GetTransform();
    engine::TweenManager& tweens = engine::TweenManager::Instance();
    tweens.KillTarget(tr, true);
    // Back to full size before the new pulse; starting from a half-grown scale would make that the
    // size it returns to. Two yoyo loops of 0.1 s go up to 1.25 and back in 0.2 s.
    tr->SetLocalScale(glm::vec3(1.0f));
    engine::Ref<engine::SceneObject> obj(target);
    tweens.To<glm::vec3>([obj] { return obj ? obj->GetTransform().LocalScale() : glm::vec3(1.0f); },
                         [obj](glm::vec3 s) {
                             if (obj) obj->GetTransform().SetLocalScale(s);
                         },
                         glm::vec3(1.25f), 0.1f)
        .SetLoops(2, engine::LoopType::Yoyo)
        .SetEase(engine::EaseType::InSine)
        .SetTarget(tr)
        .SetLink([obj] { return static_cast<bool>(obj); });
}

engine::RoutineHandle CoinCounterView::CollectCoins(int32_t number, glm::vec3 from) {
    burst_ = StartRoutine(Collect(number, from));
    return burst_;
}

engine::Routine CoinCounterView::Collect(int32_t number, glm::vec3 from) {
    if (number <= 0) co_return;
    if (!coinPrefab) {
        engine::Log::Error("{0}: CoinCounterView: coinPrefab is not set; no coin pictures fly", GetName());
        co_return;
    }
    engine::TweenManager& tweens = engine::TweenManager::Instance();
    // Window pixels per reference pixel of the counter's canvas.
    const float scale = GetTransform().LossyScale().x > 0 ? GetTransform().LossyScale().x : 1.0f;
    // The pictures leave 0.05 s apart in total whatever the frame rate: every frame starts those
    // that are due by then, so a large burst is not stretched over one frame per coin.
    const double gap = 0.05 / number;
    // With 10 coins the gap is 0.005 s: coin 0 leaves at once and, at 60 frames a second, coins 1
    // to 3 leave together on the next frame. Unscaled time keeps the launches going when game time
    // is slowed or stopped.
    const double begin = engine::Time::UnscaledTime();
    engine::Sequence first;
    for (int32_t i = 0; i < number; ++i) {
        while (engine::Time::UnscaledTime() < begin + gap * i) co_await engine::NextFrame();
        engine::SceneObject* made = engine::Instantiate(coinPrefab, &GetTransform(), from);
        if (!made) co_return;  // the template's error is logged
        engine::Ref<engine::SceneObject> coin(made);
        flying_.push_back(coin);
        // The coin is already in flying_, so a state change from here on does not hide the counter
        // under the burst.
        if (i == 0) Show();
        // They burst into a ring around the total rather than over it, so it stays readable.
        const float a = engine::Random::Range(0.0f, 6.2831853f);
        // 180 to 270 reference pixels up and down; the factor 1.6 below stretches that to 288 to
        // 432 sideways, so the ring is an ellipse.
        const float r = engine::Random::Range(1.0f, 1.5f) * 180.0f * scale;
        glm::vec3 out = from + glm::vec3(std::cos(a) * r * 1.6f, std::sin(a) * r, 0.0f);
        glm::vec3 home = GetTransform().Position();
        auto get = [coin] { return coin ? coin->GetTransform().Position() : glm::vec3(0.0f); };
        auto set = [coin](glm::vec3 p) {
            if (coin) coin->GetTransform().SetPosition(p);
        };
        engine::Sequence seq = tweens.CreateSequence();
        // With the default durations a coin takes 0.5 s out, rests 0.2 s and needs 0.3 to 0.7 s
        // home. The max keeps a short authored collectDuration, such as 0.1 with a draw of -0.2,
        // from going negative.
        seq.Append(tweens.To<glm::vec3>(get, set, out, spawnDuration).SetEase(engine::EaseType::OutQuart))
            .AppendInterval(0.2f)
            .Append(tweens.To<glm::vec3>(get, set, home, std::max(0.0f, collectDuration + engine::Random::Range(-0.2f, 0.2f)))
                        .SetEase(engine::EaseType::InCubic))
            .AppendCallback([this, coin] {
                Landed(coin);
                Kernel::HyperCore::Vibrate(Kernel::HapticTypes::LightImpact);
            });
        // The arrival callback holds a bare this, so the sequence is tied to the life of the
        // counter.
        seq.SetLink(engine::LinkTo(this));
        if (i == 0) first = seq;
    }
    // Waits for the coin launched first, not for the whole burst: the others may still be flying,
    // and the random homeward time may even let one of them land earlier.
    co_await engine::WaitUntil([first] { return !first.IsActive(); });
}
