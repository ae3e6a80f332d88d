// A tab button of the shop: brings its tab's page area forward and hides the other tabs', lights
// its own face, and reports the first look at the tape tab of each shop visit to the tracking SDK.
#pragma once
#include <glm/glm.hpp>

#include "core/controllers/GameController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Views::Shop {

class TabView : public engine::Component {
public:
    // ---- authored ----
    engine::Ref<engine::Button> TabButton;
    bool AutoAddClickEvent = true;
    bool isTapeView = false;
    engine::Ref<engine::SceneObject> Tab;  // the tab's content, shown while this tab is chosen
    engine::Ref<engine::Image> Face;       // coloured by whether this tab is chosen
    glm::vec4 ChosenColor{1.0f, 0.78f, 0.16f, 1.0f};
    glm::vec4 IdleColor{0.55f, 0.42f, 0.85f, 1.0f};

    // ---- found when created ----
    engine::Ref<Controllers::GameController> GameController;

    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    void OnClick();
    // Shows this tab's content and hides that of every other tab button beside it.
    void Choose();

private:
    void SetChosen(bool chosen);
    engine::ScopedConnection clickConn_;
};

}  // namespace Views::Shop
