/*
 * Registers Obstacle under its name, with no authored fields.
 */
#include "stages/Obstacle.h"

#include "engine/core/Reflection.h"

static engine::TypeBuilder<Obstacle> reg_ = engine::TypeBuilder<Obstacle>("Obstacle").Base<engine::Component>();
