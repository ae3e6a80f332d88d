/*
 * Start remembers the object's resting scale, and the pointer handlers then switch between that
 * scale and DownScale times it in a single step.
 */
#include "screens/kit/BumpOnClick.h"

#include "engine/core/Reflection.h"

namespace Utils {

void BumpOnClick::Start() { localScale = GetTransform().LocalScale(); }
// Multiplies the stored scale, not the current one, so a second press without a release does not
// compound: from 1 with DownScale 1.4 it is 1.4 both times.
void BumpOnClick::OnPointerDown(const engine::PointerEventData&) { GetTransform().SetLocalScale(localScale * DownScale); }
void BumpOnClick::OnPointerUp(const engine::PointerEventData&) { GetTransform().SetLocalScale(localScale); }
void BumpOnClick::OnPointerClick(const engine::PointerEventData&) {}

static engine::TypeBuilder<BumpOnClick> g_bumpOnClickType = engine::TypeBuilder<BumpOnClick>("BumpOnClick")
                                                                .Base<engine::Component>()
                                                                .Field("Scale", &BumpOnClick::Scale)
                                                                .Field("DownScale", &BumpOnClick::DownScale)
                                                                .Field("Duration", &BumpOnClick::Duration)
                                                                .Field("Easing", &BumpOnClick::Easing);

}  // namespace Utils
