/*
 * Asks the Rigidbody on its own object, if there is one, to sleep at Start.
 */
#include "props/AutoSleep.h"

#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"

static engine::TypeBuilder<AutoSleep> reg_ = engine::TypeBuilder<AutoSleep>("AutoSleep").Base<engine::Component>();

void AutoSleep::Start() {
    if (auto* rb = GetComponent<engine::Rigidbody>()) rb->Sleep();
}
