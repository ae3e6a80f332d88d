/*
 * Moves a fill and its marker along with the model's progress. A progress event goes through
 * SetValue, which tweens a rise by calling SetValueNow at every step; a state event resets and
 * shows the bar or hides it; a level event rewrites the two numbers. One tween handle is shared,
 * so whoever sets a new value kills the old tween first.
 */
#include "screens/hud/HyperProgressBar.h"

#include "core/utils/FloatEx.h"
#include "screens/kit/TextFormat.h"
#include "engine/core/Reflection.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/RectTransform.h"

void HyperProgressBar::Start() {
    // Kept before the first SetValueNow, which takes y and z from here and replaces only x.
    if (VerticalSprite) verticalStartPos = VerticalSprite->GetTransform().LocalPosition();
    SetValueNow(0.0f);
    // The handlers below use GameModel unchecked; they are subscribed only past this test.
    if (!GameModel) return;
    SetLevel(GameModel->Level);
    progressConn_ = GameModel->ProgressChangedEvent.Subscribe([this] { OnProgressChanged(); });
    stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
    levelConn_ = GameModel->LevelChangedEvent.Subscribe([this] { OnLevelChanged(); });
}

float HyperProgressBar::Fill() const { return ValueSprite ? ValueSprite->GetFillAmount() : 0.0f; }

void HyperProgressBar::SetLevel(int32_t level) {
    if (CurrentLevelText) CurrentLevelText->SetText(std::to_string(screens::ShownLevel(level)));
    if (NextLevelText) NextLevelText->SetText(std::to_string(screens::ShownLevel(level + 1)));
}

void HyperProgressBar::SetValueNow(float v) {
    if (!ValueSprite) return;
    ValueSprite->SetFillAmount(v);
    auto* rect = ValueSprite->GetRectTransform();
    float w = rect ? rect->Rect().width : 0.0f;
    if (VerticalSprite) {
        glm::vec3 p = verticalStartPos;
        // The marker runs from half a width left of centre to half a width right: on a bar 200
        // wide, 0 gives -100, 1 gives 100.
        p.x = Utils::FloatEx::Remap(v, 0.0f, 1.0f, -w / 2.0f, w / 2.0f, true);
        VerticalSprite->GetTransform().SetLocalPosition(p);
    }
}

// A lower value is written at once; anything else glides there in 0.2 seconds from the fill now on
// screen, so a rise that interrupts another goes on from where that one had got to.
void HyperProgressBar::SetValue(float v) {
    tween.Kill();
    if (!ValueSprite) return;
    if (v < Fill()) {
        ValueSprite->SetFillAmount(v);
        return;
    }
    tween = engine::TweenManager::Instance()
                .FromTo<float>(Fill(), v, [this](float x) { SetValueNow(x); }, 0.2f)
                .SetLink(engine::LinkTo(this));
}

void HyperProgressBar::OnProgressChanged() { SetValue(GameModel->Progress); }

void HyperProgressBar::OnStateChanged() {
    // Level 0 is played without the bar.
    if (GameModel->State == Models::GameState::Game && GameModel->Level > 0) {
        // A tween still running would write its own value over the zero on its next step.
        tween.Kill();
        SetValueNow(0.0f);
        Show();
    } else {
        Hide();
    }
}

void HyperProgressBar::OnLevelChanged() { SetLevel(GameModel->Level); }

static engine::TypeBuilder<HyperProgressBar> g_progressBarType = engine::TypeBuilder<HyperProgressBar>("HyperProgressBar")
                                                                     .Base<HyperView>()
                                                                     .Field("ValueSprite", &HyperProgressBar::ValueSprite)
                                                                     .Field("VerticalSprite", &HyperProgressBar::VerticalSprite)
                                                                     .Field("CurrentLevelText", &HyperProgressBar::CurrentLevelText)
                                                                     .Field("NextLevelText", &HyperProgressBar::NextLevelText);
