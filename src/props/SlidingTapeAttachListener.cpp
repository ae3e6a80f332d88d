/*
 * Lengthens the pass of two MoveLeftRight movers when a strip of tape joins them. Each attach
 * report is searched for the other slider's body, and only a match touches the durations.
 */
#include "props/SlidingTapeAttachListener.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "props/MoveLeftRight.h"
#include "props/PropFields.h"

static engine::TypeBuilder<SlidingTapeAttachListener> reg_ = engine::TypeBuilder<SlidingTapeAttachListener>("SlidingTapeAttachListener")
                                                                 .Base<engine::Component>()
                                                                 .Field("otherSlider", &SlidingTapeAttachListener::otherSlider);

void SlidingTapeAttachListener::Start() {
    if (!otherSlider) Props::MissingField(*this, "SlidingTapeAttachListener", "otherSlider");
}

void SlidingTapeAttachListener::OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>&, Tape*) {
    engine::Rigidbody* other = otherSlider.Get();
    if (!other) return;
    bool linked = false;
    // An empty list leaves `linked` false, so the report is ignored.
    for (const TapeBodyRef& b : all) linked = linked || b.Get() == other;
    if (!linked) return;
    // The new length takes effect at the next pass of each slider.
    if (auto* mine = GetComponent<MoveLeftRight>()) mine->duration += 1.0f;
    // The additions build up: a duration of 2 becomes 3 after one matching report and 4 after the
    // next.
    if (auto* theirs = other->GetSceneObject()->GetComponent<MoveLeftRight>()) theirs->duration += 1.0f;
}
