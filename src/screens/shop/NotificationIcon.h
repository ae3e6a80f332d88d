// The badge on the start screen's shop button: it wiggles while something new can be had, that
// is from the moment a random tape became affordable on the start screen (or an item was won)
// until the shop is next opened.
#pragma once
#include <memory>

#include "core/models/GameModel.h"
#include "economy/controllers/ShopController.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace Views::Shop {

class NotificationIcon : public engine::Component {
public:
    // ---- authored ----
    engine::Ref<engine::Image> img;  // the badge; on a child of this object, so hiding it keeps this running

    // ---- found on the first frame ----
    engine::Ref<Controllers::ShopController> shop;
    std::shared_ptr<Models::GameModel> game;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    void OnStateChanged();

private:
    engine::Sequence wiggle_;
    float angle_ = 0.0f;
    engine::ScopedConnection stateConn_;
};

}  // namespace Views::Shop
