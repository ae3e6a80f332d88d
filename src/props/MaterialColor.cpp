/*
 * Writes Color into the material's "_Color" property in Start; an object without a MeshRenderer or
 * a material is skipped without a log.
 */
#include "props/MaterialColor.h"

#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

static engine::TypeBuilder<MaterialColor> reg_ =
    engine::TypeBuilder<MaterialColor>("MaterialColor").Base<engine::Component>().Field("Color", &MaterialColor::Color);

void MaterialColor::Start() {
    if (auto* r = GetComponent<engine::MeshRenderer>())
        if (auto m = r->GetMaterial()) m->SetColor("_Color", Color);
}
