/*
 * Turns the level controller's three strip events into calls on the virtual handlers of the
 * concrete add-on. Awake does the subscribing, so a subclass that overrides it must call this one
 * to hear anything. The callbacks hold a Ref and test it before use.
 */
#include "tape/gun/BaseGunExtension.h"

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "play/LevelController.h"

namespace Gun {


void BaseGunExtension::Awake() {
    _levelController = engine::FindObjectOfType<LevelController>();
    LevelController* lc = _levelController.Get();
    if (!lc) return;  // a gun shown outside a level (the shop) has no strips to follow
    engine::Ref<BaseGunExtension> self(this);
    created_ = lc->OnTapeCreated.Subscribe([self](Tape* t) {
        if (self) self->LevelOnTapeCreated(t);
    });
    canceled_ = lc->OnTapeCanceled.Subscribe([self](Tape* t) {
        if (self) self->LevelOnTapeCanceled(t);
    });
    thrown_ = lc->OnTapeThrown.Subscribe([self](Tape* t) {
        if (self) self->LevelOnTapeThrown(t);
    });
}

void BaseGunExtension::OnDestroy() {
    created_.Disconnect();
    canceled_.Disconnect();
    thrown_.Disconnect();
}

}  // namespace Gun
