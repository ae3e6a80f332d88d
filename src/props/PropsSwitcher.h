// Sets which of a level's optional props are shown: each listed object is switched on or off on
// the first frame.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}

struct PropSwitch {
    static constexpr bool kRecord = true;
    engine::Ref<engine::SceneObject> Object;
    bool Enabled = true;
};

class PropsSwitcher : public engine::Component {
public:
    std::vector<PropSwitch> Props;

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
