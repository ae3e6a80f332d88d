// A copy of a label that follows its text and shows only while the label does. As a title's soft
// drop shadow it sits before the label among its siblings, so it is drawn first, underneath; as the
// bright face over a dark shadow that a script writes to (the praise text) it is the label's child,
// drawn after it, on top.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

class TextShadow : public engine::Component {
public:
    engine::Ref<engine::Text> Source;  // null: the parent's text, else the first sibling's

    void Start() override;
    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }

private:
    engine::Ref<engine::Text> own_;
};
