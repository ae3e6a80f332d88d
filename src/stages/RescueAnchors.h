// Where a strip from a machine part would meet its nearest anchor: the closest point of the
// nearest anchor's collider (a tall post is met at the part's height, not at its middle).
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
}

bool NearestAnchorPoint(const glm::vec3& part, const std::vector<engine::Ref<engine::Rigidbody>>& anchors, glm::vec3& point);
