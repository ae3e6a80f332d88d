/*
 * Checks a loaded surface material and registers its two fields by name for the reflection system.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <cmath>

#include "engine/core/Reflection.h"

namespace engine {

bool PhysicsMaterial::OnLoaded(std::string& error) {
    // The finite test comes first because NaN would pass the range comparisons; a failed load
    // explains itself through error.
    if (!std::isfinite(Friction) || Friction < 0) { error = "Friction: must be a number of at least 0"; return false; }
    if (!std::isfinite(Bounciness) || Bounciness < 0 || Bounciness > 1) { error = "Bounciness: must be between 0 and 1"; return false; }
    return true;
}

static TypeBuilder<PhysicsMaterial> reg_ = TypeBuilder<PhysicsMaterial>("PhysicsMaterial")
                                                .Field("Friction", &PhysicsMaterial::Friction)
                                                .Field("Bounciness", &PhysicsMaterial::Bounciness);

}  // namespace engine
