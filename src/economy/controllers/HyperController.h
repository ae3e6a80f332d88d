// Base of the game's controller components (the shop, ...): a plain component, kept so the
// controllers can be found and told apart from screens and gameplay parts.
#pragma once
#include "engine/core/Component.h"

namespace Controllers {

class HyperController : public engine::Component {};

}  // namespace Controllers
