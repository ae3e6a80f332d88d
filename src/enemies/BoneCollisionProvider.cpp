/*
 * Registers the type without fields; enterCallback has to be set in code.
 */
#include "enemies/BoneCollisionProvider.h"

#include "engine/core/Reflection.h"

static engine::TypeBuilder<BoneCollisionProvider> reg_ =
    engine::TypeBuilder<BoneCollisionProvider>("BoneCollisionProvider").Base<engine::Component>();
