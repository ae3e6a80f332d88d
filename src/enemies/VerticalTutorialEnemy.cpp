/*
 * Only registers the type for reflection, with engine::Component as its base.
 */
#include "enemies/VerticalTutorialEnemy.h"

#include "engine/core/Reflection.h"

static engine::TypeBuilder<VerticalTutorialEnemy> reg_ =
    engine::TypeBuilder<VerticalTutorialEnemy>("VerticalTutorialEnemy").Base<engine::Component>();
