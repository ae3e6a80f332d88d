#include "props/CollisionNotifier.h"

#include "engine/core/Reflection.h"

static engine::TypeBuilder<CollisionNotifier> reg_ = engine::TypeBuilder<CollisionNotifier>("CollisionNotifier").Base<engine::Component>();
