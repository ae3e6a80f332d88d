/*
 * Forwards each demo button to the prototyping kit's manager and registers the buttons with the
 * console. Every action looks the manager up again through Kit and does nothing when that returns
 * null, so no pointer to it is kept between calls. The message text comes from the caller or, for
 * console buttons, from the Message field.
 */
#include "debug/DemoHelper.h"

#include "debug/ConsoleCommand.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "screens/kit/ProtoUIManager.h"

namespace {
// The kit's manager, or null with a warning: a demo button never takes the game down.
ProtoUIManager* Kit() {
    // Instance reports a missing manager by throwing. The exception is turned into null here, so
    // callers need only a null test.
    try {
        return &ProtoUIManager::Instance();
    } catch (const std::exception& e) {
        engine::Log::Warning("demo: {0}", e.what());
        return nullptr;
    }
}
}  // namespace

void DemoHelper::ShowMessageAlways(const std::string& message) {
    // The duration is in seconds; the negative value stands for a message without an end time.
    if (auto* kit = Kit()) kit->ShowMessage(message, -1.0f);
}
void DemoHelper::ShowMessage2s(const std::string& message) {
    if (auto* kit = Kit()) kit->ShowMessage(message, 2.0f);
}
void DemoHelper::ShowSlideTutorial() {
    if (auto* kit = Kit()) kit->ShowTutorial(TutorialType::Slide);
}
void DemoHelper::ShowSwerveTutorial() {
    if (auto* kit = Kit()) kit->ShowTutorial(TutorialType::Swerve);
}
void DemoHelper::ShowSwipeTutorial() {
    if (auto* kit = Kit()) kit->ShowTutorial(TutorialType::Swipe);
}
// Message and hint are hidden by separate calls, so both are made whichever of them is showing.
void DemoHelper::HideAll() {
    if (auto* kit = Kit()) {
        kit->HideTutorial();
        kit->HideMessage();
    }
}

// Each With applies to the member registered just before it, so the pairs must stay together. The
// two message entries bind the wrappers without arguments under the plain names: invoking
// "ShowMessage2s" by name reaches ShowMessage2sButton, which passes Message on.
static engine::TypeBuilder<DemoHelper> g_demoHelperType = engine::TypeBuilder<DemoHelper>("DemoHelper")
                                                              .Base<engine::Component>()
                                                              .Field("Message", &DemoHelper::Message)
                                                              .Method("ShowMessageAlways", &DemoHelper::ShowMessageAlwaysButton)
                                                              .With(ConsoleCommand("Demo: message"))
                                                              .Method("ShowMessage2s", &DemoHelper::ShowMessage2sButton)
                                                              .With(ConsoleCommand("Demo: message 2 s"))
                                                              .Method("ShowSlideTutorial", &DemoHelper::ShowSlideTutorial)
                                                              .With(ConsoleCommand("Demo: slide hint"))
                                                              .Method("ShowSwerveTutorial", &DemoHelper::ShowSwerveTutorial)
                                                              .With(ConsoleCommand("Demo: swerve hint"))
                                                              .Method("ShowSwipeTutorial", &DemoHelper::ShowSwipeTutorial)
                                                              .With(ConsoleCommand("Demo: swipe hint"))
                                                              .Method("HideAll", &DemoHelper::HideAll)
                                                              .With(ConsoleCommand("Demo: hide"));
