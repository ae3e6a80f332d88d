/*
 * Builds UI objects in layers: CreateElement makes a scene object with a RectTransform,
 * CreateImage and CreateText each add a component to such an object and fill it in, and
 * CreateButton joins an image, a Button and a text child. Objects are created through
 * App::Current(), so an App must be current before these functions are called.
 */
#include "engine/ui/UiBuild.h"

#include "engine/core/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

Canvas* CreateCanvas(const std::string& name, int sortOrder) {
    SceneObject* obj = App::Current()->CreateObject(name);
    obj->AddComponent<RectTransform>();
    auto* c = obj->AddComponent<Canvas>();
    c->SortOrder = sortOrder;
    return c;
}

RectTransform* CreateElement(const std::string& name, Transform* parent, glm::vec2 size) {
    SceneObject* obj = App::Current()->CreateObject(name, parent);
    auto* rt = obj->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    return rt;
}

Image* CreateImage(const std::string& name, Transform* parent, glm::vec2 size, const glm::vec4& color) {
    RectTransform* rt = CreateElement(name, parent, size);
    auto* img = rt->GetSceneObject()->AddComponent<Image>();
    img->Color = color;
    return img;
}

Text* CreateText(const std::string& name, Transform* parent, const std::string& text, float fontSize, glm::vec2 size) {
    RectTransform* rt = CreateElement(name, parent, size);
    auto* t = rt->GetSceneObject()->AddComponent<Text>();
    t->SetText(text);
    t->FontSize = fontSize;
    t->Alignment = TextAnchor::MiddleCenter;
    return t;
}

Button* CreateButton(const std::string& name, Transform* parent, const std::string& label, glm::vec2 size, const glm::vec4& color) {
    Image* img = CreateImage(name, parent, size, color);
    img->Shape = ImageShape::RoundedRect;
    // Corner radius and label size follow the height: a button 100 units high gets a radius of 30
    // and a font size of 45.
    img->CornerRadius = size.y * 0.3f;
    auto* b = img->GetSceneObject()->AddComponent<Button>();
    Text* t = CreateText("Label", &img->GetTransform(), label, size.y * 0.45f, size);
    t->GetRectTransform()->Stretch();
    t->Color = {0.15f, 0.1f, 0.05f, 1.0f};
    return b;
}

}  // namespace engine::ui
