/*
 * Activates one randomly picked entry in Awake and leaves the rest as they are, so the variants
 * need to start inactive for a single one to show.
 */
#include "props/RandomElement.h"

#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

static engine::TypeBuilder<RandomElement> reg_ =
    engine::TypeBuilder<RandomElement>("RandomElement").Base<engine::Component>().Field("Elements", &RandomElement::Elements);

void RandomElement::Awake() {
    if (Elements.empty()) return;
    const int i = engine::Random::Range(0, static_cast<int>(Elements.size()));
    if (engine::SceneObject* o = Elements[static_cast<size_t>(i)].Get()) o->SetActive(true);
}
