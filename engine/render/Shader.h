// The looks materials choose from by name: "Standard" (lit), "Character" (enemies: "_Blend",
// "_Color2", "_GrayScale"), "Tape" (two-sided strip with a tiled main texture), "Dissolve"
// (driven by "_DisolvePos"), "Unlit", "Sprite", "Particle", "Text", "Line", "Sky", "Water".
// Each declares its named properties with defaults, its render queue and its render state.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class ShaderPropertyType : int32_t { Float = 0, Vector = 1, Texture = 2 };
// Same numbers as the usual "_Cull" material property: 0 draws both faces, 1 hides front faces
// (shows the back), 2 hides back faces.
enum class CullMode : int32_t { Off = 0, Front = 1, Back = 2 };
enum class BlendMode : int32_t { Opaque = 0, Alpha = 1, Additive = 2 };

struct ShaderProperty {
    std::string name;
    int id = -1;
    ShaderPropertyType type = ShaderPropertyType::Float;
    glm::vec4 value{0.0f};       // default of a float (x) or vector/colour
    std::string defaultTexture;  // "white" or "black" for texture properties
};

struct GpuProgram {
    uint32_t program = 0;
    uint32_t epoch = 0;
    uint32_t variant = 0;  // the quality defines it was compiled with
    bool failed = false;
    std::vector<int> propertyLocations;  // per property; for textures the sampler
    std::vector<int> stLocations;        // per property; "<name>_ST" of textures
    int builtin[24] = {};
    uint64_t frameGlobalsSet = ~0ull;
    uint32_t lastMaterial = 0;
    uint64_t lastMaterialVersion = ~0ull;
};

class Shader {
public:
    std::string name;
    std::string vertexSource, fragmentSource;  // GLSL 330 bodies; the common prelude is added
    std::vector<ShaderProperty> properties;
    int renderQueue = 2000;
    CullMode cull = CullMode::Back;
    BlendMode blend = BlendMode::Opaque;
    bool zWrite = true;
    bool castsShadows = true;
    bool receivesShadows = true;
    std::vector<std::string> defaultKeywords;

    const ShaderProperty* FindProperty(int id) const;
    int PropertyIndex(int id) const;

    // Built-in looks plus any registered by the game. Null when unknown.
    static const Shader* Find(const std::string& name);
    // The look used for materials whose shader is unknown or failed to compile: flat magenta.
    static const Shader* ErrorShader();
    static void Register(std::shared_ptr<Shader> shader);
    static std::vector<std::string> Names();

    // Property names are interned once; materials and programs key on the ids.
    static int PropertyToID(const std::string& name);
    static const std::string& IDToProperty(int id);

    // One program per lighting variant the picture tiers compile (shadow taps 0, 1 or 9, with or
    // without highlights), kept side by side so switching back to a tier needs no new link; each
    // also without texture sampling, for materials whose textures are all plain white, and each
    // with and without fog.
    static constexpr int kVariantSlots = 24;
    GpuProgram& Gpu(int slot) const { return gpu_[slot]; }

private:
    mutable GpuProgram gpu_[kVariantSlots];
};

namespace detail {
void RegisterBuiltinShaders();
}

}  // namespace engine
