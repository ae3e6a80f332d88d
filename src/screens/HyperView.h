// Base of every screen of the game. The component stays on an always-active object and owns one
// child, its View, which it activates or deactivates; so a hidden screen keeps listening to the
// game model and keeps its routines running. Derived screens react in OnShow and OnHide.
#pragma once
#include <memory>

#include "core/controllers/GameController.h"
#include "core/models/GameModel.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class HyperView : public engine::Component {
public:
    // ---- authored ----
    bool HideOnAwake = true;
    engine::Ref<engine::SceneObject> View;  // null: the first child

    // ---- found when created, for derived screens ----
    std::shared_ptr<Models::GameModel> GameModel;
    engine::Ref<Controllers::GameController> GameController;

    void Awake() override;
    virtual void Hide();
    virtual void Show();
    // The View and every parent of it active.
    virtual bool IsVisible() const;
    bool IsViewActive() const { return _isActive; }

    // The shared button feedback: a selection haptic and the interface click.
    static void Click();

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

protected:
    virtual void OnShow() {}
    virtual void OnHide() {}
    bool HasGame() const { return GameModel != nullptr; }

    bool _isActive = false;
};
