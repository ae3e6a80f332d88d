// A soft drop shadow under a label: a darker copy that follows the label's text, so titles and
// numbers set at run time keep their shadow. It sits before the label among its siblings, so it is
// drawn first, underneath.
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
