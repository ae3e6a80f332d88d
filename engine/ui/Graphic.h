// Base of everything the UI draws (images, texts): a colour, whether presses stop on it, and the
// tint that buttons lay over it while pressed or disabled. A graphic needs a RectTransform on its
// object and adds one when it has none.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/UiDraw.h"

namespace engine {

class RectTransform;
class Texture;
class UiDrawContext;

class Graphic : public Component {
public:
    // ---- authored ----
    glm::vec4 Color{1.0f};
    bool RaycastTarget = true;

    void SetColor(const glm::vec4& c) { Color = c; }
    void SetAlpha(float a) { Color.a = a; }  // for fades
    // Multiplied over Color when drawn; buttons drive it. Not authored.
    void SetTint(const glm::vec4& t) { tint_ = t; }
    const glm::vec4& Tint() const { return tint_; }
    glm::vec4 DrawColor() const { return Color * tint_; }

    RectTransform* GetRectTransform() const;

    // Triangles in the element's own space and the texture they use (null = white). Images
    // build their quads here; texts draw through Draw instead.
    virtual void Populate(std::vector<UiVertex>& out, const Texture*& texture) const;
    virtual void Draw(UiDrawContext& ctx) const;
    // Whether a press at this window pixel lands on the element (its rectangle on screen).
    virtual bool HitTest(glm::vec2 pixel) const;

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

protected:
    glm::vec4 tint_{1.0f};
};

}  // namespace engine
