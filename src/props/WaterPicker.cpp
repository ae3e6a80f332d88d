/*
 * Swaps the renderer's material once, in Start, on Android builds.
 */
#include "props/WaterPicker.h"

#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

static engine::TypeBuilder<WaterPicker> reg_ = engine::TypeBuilder<WaterPicker>("WaterPicker")
                                                   .Base<engine::Component>()
                                                   .Field("DisableOnAndroid", &WaterPicker::DisableOnAndroid)
                                                   .Field("SimpleWater", &WaterPicker::SimpleWater);

bool WaterPicker::IsAndroid() {
#ifdef __ANDROID__
    // Settled when compiling, so a desktop build can't show the cheap look.
    return true;
#else
    return false;
#endif
}

void WaterPicker::Start() {
    // Without a replacement material the renderer keeps the one it has.
    if (!IsAndroid() || !DisableOnAndroid || !SimpleWater) return;
    if (auto* r = GetComponent<engine::MeshRenderer>()) r->SetSharedMaterial(SimpleWater);
}
