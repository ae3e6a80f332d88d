/*
 * Applies two colours in turn to one material property, timed against the level clock. Awake
 * repairs the durations, Start takes the material from the object's MeshRenderer, and Update
 * writes to it once the next switch time has come. Without a material, Update does nothing.
 */
#include "props/MaterialBlink.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "props/PropFields.h"

static engine::TypeBuilder<MaterialBlink> reg_ = engine::TypeBuilder<MaterialBlink>("MaterialBlink")
                                                     .Base<engine::Component>()
                                                     .Field("State", &MaterialBlink::State)
                                                     .Field("OnDuration", &MaterialBlink::OnDuration)
                                                     .Field("OffDuration", &MaterialBlink::OffDuration)
                                                     .Field("ColorProperty", &MaterialBlink::ColorProperty)
                                                     .Field("OnColor", &MaterialBlink::OnColor)
                                                     .Field("OffColor", &MaterialBlink::OffColor);

void MaterialBlink::Awake() {
    Props::CheckNonNegative(*this, "MaterialBlink", "OnDuration", OnDuration, 0.5f);
    Props::CheckNonNegative(*this, "MaterialBlink", "OffDuration", OffDuration, 0.5f);
    // Two zero durations would flip every frame for ever: keep a visible rhythm.
    if (OnDuration + OffDuration < 0.05f) OnDuration = OffDuration = 0.5f;
}

void MaterialBlink::Start() {
    if (auto* r = GetComponent<engine::MeshRenderer>()) material = r->GetMaterial();
    if (!material) Props::MissingField(*this, "MaterialBlink", "material (a MeshRenderer on its object)");
}

void MaterialBlink::Update() {
    if (!material) return;
    const double now = engine::Time::TimeSinceLevelLoad();
    if (now < nextSwitch) return;
    // State picks the colour to write now and is flipped below, so between switches it stands for
    // the colour that comes next.
    material->SetColor(ColorProperty, State ? OnColor : OffColor);
    // Counting from the previous switch time rather than from now keeps the rhythm from drifting:
    // with durations of 0.5, a switch due at 0.50 that runs at 0.51 still puts the next one at
    // 1.00.
    nextSwitch += State ? OffDuration : OnDuration;
    if (nextSwitch < now) nextSwitch = now;  // a long hitch does not make it flicker to catch up
    State = !State;
}
