/*
 * Mirrors another label: Start settles which text to follow, then LateUpdate copies its string and
 * enabled flag onto this object's own text.
 */
#include "screens/TextShadow.h"

#include "engine/core/Reflection.h"

void TextShadow::Start() {
    own_ = GetComponent<engine::Text>();
    if (!Source)
        if (engine::Transform* p = GetTransform().Parent()) {
            Source = p->GetSceneObject()->GetComponent<engine::Text>();
            for (engine::Transform* sibling : p->Children()) {
                if (Source) break;
                if (sibling != &GetTransform()) Source = sibling->GetSceneObject()->GetComponent<engine::Text>();
            }
        }
    LateUpdate();
}

void TextShadow::LateUpdate() {
    if (!own_ || !Source) return;
    // Compared first, so that SetText runs on a real change and not on every frame.
    if (own_->GetText() != Source->GetText()) own_->SetText(Source->GetText());
    own_->SetEnabled(Source->Enabled());
}

static engine::TypeBuilder<TextShadow> g_textShadowType =
    engine::TypeBuilder<TextShadow>("TextShadow").Base<engine::Component>().Field("Source", &TextShadow::Source);
