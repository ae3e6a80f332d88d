/*
 * Spreads one value between 0 and 1 over a row of images and animates a bar from one value to the
 * next. LevelProgress drives its bar only through the common SetValue, so it works with any kind
 * of bar. The image bar must have run Start, which measures the total width, before SetValue has
 * an effect.
 */
#include "screens/kit/Progressbars.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/RectTransform.h"
#include "screens/kit/TextFormat.h"

namespace {
float WidthOf(const engine::Ref<engine::Image>& img) {
    if (!img) return 0.0f;
    auto* rect = img->GetRectTransform();
    return rect ? rect->Rect().width : 0.0f;
}
}  // namespace

void MultiImageProgressbar::Start() {
    _totalWidth = 0.0f;
    for (auto& img : images) _totalWidth += WidthOf(img);
    SetValue(0.0f);
}

// Images 100 and 300 wide have shares 0.25 and 0.75. At v = 0.5 the first is full and the second
// is filled to (0.5 - 0.25) / 0.75, a third. An image without width switches from empty to full
// once v reaches its place.
void MultiImageProgressbar::SetValue(float v) {
    if (_totalWidth <= 0.0f) return;  // nothing to fill
    float s = 0.0f;
    for (auto& img : images) {
        float share = WidthOf(img) / _totalWidth;
        if (img) img->SetFillAmount(share > 0.0f ? std::clamp((v - s) / share, 0.0f, 1.0f) : (v >= s ? 1.0f : 0.0f));
        s += share;
    }
}

void LevelProgress::SetProgress01(float value, bool instant) {
    // Stops a running animation first, or it would go on writing its own values over the new ones.
    tween_.Kill();
    if (instant) {
        if (progressbar) progressbar->SetValue(std::clamp(value, 0.0f, 1.0f));
    } else {
        engine::Ref<ProgressbarBase> bar = progressbar;
        tween_ = engine::TweenManager::Instance()
                     .FromTo<float>(_lastValue, value,
                                    [bar](float x) {
                                        if (bar) bar->SetValue(std::clamp(x, 0.0f, 1.0f));
                                    },
                                    0.4f)
                     .SetLink(engine::LinkTo(this));
    }
    // Holds the requested value, not the one on display, so a call in mid-animation starts from
    // the previous target.
    _lastValue = value;
}

void LevelProgress::SetLevel(int32_t value) {
    if (levelText) levelText->SetText(screens::Format("第 {0}关", value));
}

static engine::TypeBuilder<ProgressbarBase> g_progressbarBaseType =
    engine::TypeBuilder<ProgressbarBase>("ProgressbarBase").Base<engine::Component>();
static engine::TypeBuilder<MultiImageProgressbar> g_multiImageType =
    engine::TypeBuilder<MultiImageProgressbar>("MultiImageProgressbar").Base<ProgressbarBase>().Field("images", &MultiImageProgressbar::images);
static engine::TypeBuilder<LevelProgress> g_levelProgressType = engine::TypeBuilder<LevelProgress>("LevelProgress")
                                                                    .Base<engine::Component>()
                                                                    .Field("progressbar", &LevelProgress::progressbar)
                                                                    .Field("levelText", &LevelProgress::levelText);
