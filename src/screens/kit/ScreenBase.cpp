/*
 * Shows and hides a screen by switching its own object on and off. The fail and success screens
 * fill in their line of text and then hand over to the plain Show.
 */
#include "screens/kit/ScreenBase.h"

#include "engine/core/Reflection.h"
#include "screens/kit/TextFormat.h"

void ScreenBase::Show() { GetSceneObject()->SetActive(true); }
void ScreenBase::Hide() { GetSceneObject()->SetActive(false); }

void ScreenFail::Show(const std::string& reason) {
    if (reasonText) reasonText->SetText(reason);
    // Called after the text is set, so the screen does not appear with the previous reason. The
    // no-argument Show is visible here through the using declaration in the class.
    Show();
}

void ScreenSuccess::Show(int32_t level) {
    if (levelText) levelText->SetText(screens::Format("第 {0} 关", level));
    Show();
}

static engine::TypeBuilder<ScreenBase> g_screenBaseType = engine::TypeBuilder<ScreenBase>("ScreenBase").Base<engine::Component>();
static engine::TypeBuilder<ScreenFail> g_screenFailType =
    engine::TypeBuilder<ScreenFail>("ScreenFail").Base<ScreenBase>().Field("reasonText", &ScreenFail::reasonText);
static engine::TypeBuilder<ScreenSuccess> g_screenSuccessType =
    engine::TypeBuilder<ScreenSuccess>("ScreenSuccess").Base<ScreenBase>().Field("levelText", &ScreenSuccess::levelText);
