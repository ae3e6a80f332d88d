// Small pieces of the level frame: the tap-to-play panel of the start screen, the tutorial hint
// that goes away when the finger lifts, the hint of the second tutorial stage, and two labels that
// follow the game model (the level with a prefix, the score).
#pragma once
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "screens/HyperView.h"
#include "stages/ITutorialStep2View.h"

class TutorialView : public HyperView {
public:
    void Update() override;
    bool WantsUpdate() const override { return true; }
};

class TutorialStep2View : public HyperView, public ITutorialStep2View {
public:
    engine::Ref<engine::SceneObject> Tutorial;

    void ShowView() override { Show(); }
    void HideView() override { Hide(); }

protected:
    void OnShow() override;
};

// Begins the level on the first touch anywhere on the start screen.
class StartScreenPanel : public engine::Component, public engine::IPointerDownHandler {
public:
    engine::Ref<Controllers::GameController> _gameController;

    void Start() override;
    void OnPointerDown(const engine::PointerEventData& e) override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

class LevelText : public engine::Component {
public:
    std::string Prefix;
    engine::Ref<engine::Text> text;
    std::shared_ptr<Models::GameModel> GameModel;

    void UpdateText();
    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::ScopedConnection stateConn_;
};

class GameScore : public engine::Component {
public:
    std::shared_ptr<Models::GameModel> Model;

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<engine::Text> text_;
    int32_t shown_ = std::numeric_limits<int32_t>::min();
};
