// What a rescue machine shows the player about its snaps: ghost strips marking the throw that
// counts (up once help is on its way, gone at the first counted strip) and a count ("1/3") that
// hops off the machine at each counted strip, in place of the one before.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class SnapSigns {
public:
    static void SetHints(const std::vector<engine::Ref<engine::SceneObject>>& hints, bool shown);
    // Copies `popup` below `parent` at the world point `at` showing "snaps/of"; nothing when unset.
    // `owner` names the machine in the log when the template is unfit.
    void ShowCount(const std::shared_ptr<engine::Template>& popup, engine::Transform* parent, const glm::vec3& at, int32_t snaps,
                   int32_t of, const std::string& owner);

private:
    engine::Ref<engine::SceneObject> last_;
};
