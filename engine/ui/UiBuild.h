// Shorthands for building screens in code (tests, the developer console, the demo): a canvas, a
// panel, a label, a button with its label, each a scene object with a RectTransform.
#pragma once
#include <string>

#include <glm/glm.hpp>

namespace engine {

class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
class Transform;

namespace ui {

// An overlay canvas at the root of the active scene.
Canvas* CreateCanvas(const std::string& name, int sortOrder = 0);
// An element of `size` at the centre of `parent`.
RectTransform* CreateElement(const std::string& name, Transform* parent, glm::vec2 size = {100, 100});
Image* CreateImage(const std::string& name, Transform* parent, glm::vec2 size, const glm::vec4& color);
Text* CreateText(const std::string& name, Transform* parent, const std::string& text, float fontSize, glm::vec2 size);
// A rounded button with a centred label child named "Label".
Button* CreateButton(const std::string& name, Transform* parent, const std::string& label, glm::vec2 size,
                     const glm::vec4& color = {1.0f, 0.8f, 0.2f, 1.0f});

}  // namespace ui
}  // namespace engine
