/*
 * Walks the list once in Start and sets each object's active state; entries with an empty
 * reference are skipped, and if an object is listed twice the last entry wins.
 */
#include "props/PropsSwitcher.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

static engine::TypeBuilder<PropSwitch> recordReg_ =
    engine::TypeBuilder<PropSwitch>("PropSwitch").Field("Object", &PropSwitch::Object).Field("Enabled", &PropSwitch::Enabled);
static engine::TypeBuilder<PropsSwitcher> reg_ =
    engine::TypeBuilder<PropsSwitcher>("PropsSwitcher").Base<engine::Component>().Field("Props", &PropsSwitcher::Props);

void PropsSwitcher::Start() {
    for (const PropSwitch& p : Props)
        if (engine::SceneObject* o = p.Object.Get()) o->SetActive(p.Enabled);
}
