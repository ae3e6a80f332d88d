// An add-on riding on a gun model that reacts to the level's strips: created, cancelled, thrown.
// Subscribes to the level controller when created and lets go when destroyed, so an extension on a
// gun that the picker swaps out never hears from the level again.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

class LevelController;
class Tape;

namespace Gun {

class BaseGunExtension : public engine::Component {
public:
    virtual void LevelOnTapeCreated(Tape* tape) = 0;
    virtual void LevelOnTapeCanceled(Tape* tape) = 0;
    virtual void LevelOnTapeThrown(Tape* tape) = 0;

    void Awake() override;
    void OnDestroy() override;

protected:
    engine::Ref<LevelController> _levelController;

private:
    engine::ScopedConnection created_;
    engine::ScopedConnection canceled_;
    engine::ScopedConnection thrown_;
};

}  // namespace Gun
