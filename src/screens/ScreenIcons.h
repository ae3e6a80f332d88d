// The interface's pictures without shipped art: coins, stars, locks, the pointing hand, the shop
// bag, the tape roll, the boss skull, the video badge, world planets and the like, painted once
// from simple shapes into textures. Content names them "ui:icon/<name>" wherever a texture goes
// (an Image's Sprite, a text's inline <sprite> pictures); an unknown name is an error naming it.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
}

class ScreenIcons {
public:
    static constexpr const char* kPrefix = "ui:icon/";
    // The painted icon, or null with `error` set for an unknown name.
    static std::shared_ptr<engine::Texture> Paint(const std::string& name, std::string& error);
    static const std::vector<std::string>& Names();
};
