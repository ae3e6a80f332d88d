// The start screen of every level: shown while the level waits for the first touch, with the
// drag hint during the first levels and the shop button once the tutorial level is behind.
#pragma once
#include <cstdint>

#include "engine/ui/Button.h"
#include "screens/HyperView.h"

namespace Views {

class StartView : public HyperView {
public:
    int32_t TutorialLevels = 6;
    engine::Ref<engine::Button> ShopButton;
    engine::Ref<engine::SceneObject> Tutorial;  // the hint
    engine::Ref<engine::SceneObject> TapToPlay;  // "tap to start", shown when the hint is not

    void ShopButton_Clicked();
    void Start() override;

protected:
    void OnShow() override;

private:
    void OnStateChanged();
    engine::ScopedConnection stateConn_, shopConn_;
};

// The loading curtain, up while a level scene loads.
class LoadingView : public HyperView {
public:
    void Awake() override;

private:
    void OnStateChanged();
    engine::ScopedConnection stateConn_;
};

}  // namespace Views
