// Pulls world objects (the coins an enemy drops) onto a HUD element: each object is hung under the
// camera so it keeps its place while the camera moves, then eased towards the point a few units in
// front of the camera right under the element, and handed to a callback when it is there. The HUD
// element pulses, with a chime that does not repeat faster than audioDelay.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"
#include "screens/coins/UiTween.h"

class WorldToUi : public engine::Component {
public:
    // ---- authored ----
    std::string id;                             // looked up by GetWorldToUI
    engine::Ref<engine::RectTransform> uiElement;  // where the objects fly to
    float forwardOffset = 15.0f;                // depth of the arrival point in front of the camera
    float duration = 1.0f;                      // of each flight
    bool autoDestroy = false;                   // destroy an object when it arrives
    engine::EaseType ease = engine::EaseType::InQuad;
    float audioDelay = 0.1f;                    // least gap between two arrival chimes

    // ---- run time ----
    std::vector<UiTween> _tweens;
    std::vector<UiTween> _recycle;
    glm::vec3 _startScale{1.0f};
    engine::Ref<engine::Camera> _cam;
    float _lastPlayTime = 0.0f;
    engine::Ref<engine::AudioSource> _audio;

    // Starts a flight; `callback` (may be empty) gets the object when it arrives.
    void MoveObject(engine::SceneObject* obj, std::function<void(engine::SceneObject*)> callback);
    // The first one in the loaded scenes with this id, or null.
    static WorldToUi* GetWorldToUI(const std::string& id);
    // Pulse of the HUD element, and the chime unless one played too recently.
    void Bump();
    // The arrival point this frame; false without a camera or an element.
    bool ArrivalPoint(glm::vec3& out);

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Camera* Cam();
};
