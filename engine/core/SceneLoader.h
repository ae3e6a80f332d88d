// Builds scene objects from scene documents and templates. A document is
//   {"objects": [ object... ]}
// and an object is
//   {"name": "Crate", "id": "crate1", "tag": "DynamicObstacle", "layer": "Props", "active": true,
//    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "components": [{"type": "Rigidbody", "enabled": true, "Mass": 2}],
//    "children": [ object... ]}
// or an instance of a template with overrides of its components' fields by child path:
//   {"template": "templates/Enemy.json", "name": "Enemy1", "position": [...],
//    "overrides": {"": {"Enemy": {"MaxBounds": 3}}, "Body/Head": {"Rigidbody": {"Mass": 1}}}}
// Field values "#id" and "#id/Child/Path" refer to objects of the same document.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace engine {

class Scene;
class SceneObject;
class Template;
class Transform;

class SceneLoader {
public:
    // Creates the document's objects without running hooks. On error nothing is left behind,
    // `errors` names the file and the JSON path, and false is returned.
    static bool Build(const nlohmann::json& doc, const std::string& file, Scene* scene, Transform* parent,
                      std::vector<SceneObject*>& roots, std::vector<std::string>& errors);
    static bool ReadFile(const std::string& path, nlohmann::json& doc, std::string& error);
};

// Creates an object tree from a template and runs its hooks. Null (with an error logged) when the
// template is bad.
SceneObject* Instantiate(const std::shared_ptr<Template>& tpl, Transform* parent = nullptr,
                         std::optional<glm::vec3> position = std::nullopt, std::optional<glm::quat> rotation = std::nullopt);
SceneObject* Instantiate(const std::string& templatePath, Transform* parent = nullptr,
                         std::optional<glm::vec3> position = std::nullopt, std::optional<glm::quat> rotation = std::nullopt);

}  // namespace engine
