// What tape sticks to: a rigid body of the physics world. Tape code names it through this one
// alias so that the cloth, the strip and the joints agree on the body type in a single place.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

using TapeRigidbody = engine::Component;
using TapeBodyRef = engine::Ref<TapeRigidbody>;
