// The demonstration buttons of the prototyping kit: a message that stays, one that lasts two
// seconds, and the slide, swerve and swipe hints. Also console buttons, so the kit can be tried
// in the running game.
#pragma once
#include <string>

#include "engine/core/Component.h"

class DemoHelper : public engine::Component {
public:
    std::string Message = "Demo message";  // what the console's message buttons show

    void ShowMessageAlways(const std::string& message);
    void ShowMessage2s(const std::string& message);
    void ShowSlideTutorial();
    void ShowSwerveTutorial();
    void ShowSwipeTutorial();
    void HideAll();

    // Console forms of the message buttons (buttons call methods without arguments).
    void ShowMessageAlwaysButton() { ShowMessageAlways(Message); }
    void ShowMessage2sButton() { ShowMessage2s(Message); }

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
