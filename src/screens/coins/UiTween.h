// One coin (or any world object) on its way to a HUD element: what flies, what to do when it
// arrives, and how far along it is. Kept by value in the flight list of WorldToUi.
#pragma once
#include <functional>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

struct UiTween {
    engine::Ref<engine::SceneObject> target;
    std::function<void(engine::SceneObject*)> callback;  // may be empty
    float t = 0.0f;         // seconds flown
    float duration = 1.0f;  // seconds

    // Callbacks cannot be compared; two flights are the same when they carry the same object at
    // the same point and both or neither have a callback.
    bool operator==(const UiTween& o) const {
        return target == o.target && t == o.t && duration == o.duration && static_cast<bool>(callback) == static_cast<bool>(o.callback);
    }
};
