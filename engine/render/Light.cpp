/*
 * Registers the light's fields for reflection and keeps the light in RenderWorld's list from
 * enable to disable, where Main looks for the one to use.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflection.h"
#include "engine/render/RenderWorld.h"

namespace engine {

static TypeBuilder<Light> lightType_ = TypeBuilder<Light>("Light")
                                           .Base<Component>()
                                           .Field("Type", &Light::Type)
                                           .Field("Color", &Light::Color)
                                           .Field("Intensity", &Light::Intensity)
                                           .Field("Shadows", &Light::Shadows)
                                           .Field("ShadowStrength", &Light::ShadowStrength);

// With several enabled directional lights, the one earliest in the list wins.
Light* Light::Main() {
    for (Light* l : RenderWorld::Lights())
        if (l->IsActiveAndEnabled() && l->Type == LightType::Directional) return l;
    return nullptr;
}

void Light::OnEnable() { RenderWorld::Add(RenderWorld::Lights(), this); }
void Light::OnDisable() { RenderWorld::Remove(RenderWorld::Lights(), this); }
// The list holds raw pointers, so destruction takes the light out too; Main would otherwise read a
// dead object.
void Light::OnDestroy() { RenderWorld::Remove(RenderWorld::Lights(), this); }

}  // namespace engine
