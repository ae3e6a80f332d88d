// What tape sticks to: a rigid body of the physics world. Tape code names it through this one
// alias so that the cloth, the strip and the joints agree on the body type in a single place.
#pragma once
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"

using TapeRigidbody = engine::Rigidbody;
using TapeBodyRef = engine::Ref<TapeRigidbody>;
