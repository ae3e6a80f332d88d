// Put on a screen so the console's "Hide UI" keeps it hidden (clean shots of play): each frame the
// screen's View is shown exactly when the screen wants it and the interface is enabled. On a
// canvas that is no screen (the coin counter, the settings corner) it switches the canvas.
#pragma once
#include "engine/core/Component.h"

class HyperView;
class GameCommands;
namespace engine {
class Canvas;
}

class HidableAttribute : public engine::Component {
public:
    void Start() override;
    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }

private:
    engine::Ref<HyperView> screen_;
    engine::Ref<GameCommands> commands_;
    engine::Ref<engine::Canvas> canvas_;
};
