/*
 * Holds the component's out-of-line method and registers its type, with Component as base.
 */
#include "engine/nav/NavMeshSource.h"

#include "engine/core/Reflection.h"

namespace engine {

bool NavMeshSource::WantsUpdate() const { return false; }

static TypeBuilder<NavMeshSource> reg_ = TypeBuilder<NavMeshSource>("NavMeshSource").Base<Component>();

}  // namespace engine
