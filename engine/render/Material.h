// How a renderer looks: a shader chosen by name and its named properties (floats, colours,
// vectors, textures with scale and offset), a render queue and keywords. Gameplay changes looks
// through named properties ("_Color", "_Blend", "_GrayScale", "_DisolvePos"); a renderer hands
// out its own copy of a shared material before such a change, so other objects keep theirs.
//
// As a JSON asset:
//   {"type": "Material", "Shader": "Standard", "RenderQueue": -1,
//    "Properties": {"_Color": [1, 0.4, 0.2, 1], "_Glossiness": 0.3,
//                   "_MainTex": {"texture": "builtin:texture/checks?n=4", "scale": [2, 2]}},
//    "Keywords": ["FOG_ENABLED"]}
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

// Render queue bands.
namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int Transparent = 3000;   // from 2500 on: blended, drawn back to front
constexpr int Overlay = 4000;       // from 4000 on: drawn last, over everything 3D
constexpr int kTransparentFrom = 2500;
constexpr int kOverlayFrom = 4000;
}  // namespace RenderQueue

// The "Properties" object of a material asset, kept as written until the material resolves it.
struct MaterialPropertyTable {
    nlohmann::json values = nlohmann::json::object();
};
template <>
struct Codec<MaterialPropertyTable> {
    static std::string Name() { return "properties"; }
    static nlohmann::json Write(const MaterialPropertyTable& v, bool) { return v.values; }
    static bool Read(MaterialPropertyTable& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_object()) { c.Error("expected an object of named properties"); return false; }
        v.values = j;
        return true;
    }
};

class Material : public Asset {
public:
    Material();
    explicit Material(const std::string& shaderName);
    ~Material() override = default;

    // A new material with the same shader, properties, queue and keywords.
    std::shared_ptr<Material> Clone() const;
    void CopyPropertiesFrom(const Material& other);

    const Shader* GetShader() const;  // never null (the error look when unknown)
    const std::string& ShaderName() const { return shaderName_; }
    void SetShader(const std::string& name);

    // The queue this material draws in: its own when set (>= 0), else its shader's.
    int GetRenderQueue() const;
    void SetRenderQueue(int q) { queue_ = q; ++version_; }

    bool HasProperty(const std::string& name) const;
    void SetFloat(const std::string& name, float v);
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int v) { SetFloat(name, float(v)); }
    void SetColor(const std::string& name, const glm::vec4& c) { SetVector(name, c); }
    glm::vec4 GetColor(const std::string& name) const { return GetVector(name); }
    void SetVector(const std::string& name, const glm::vec4& v);
    glm::vec4 GetVector(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    void SetTextureScale(const std::string& name, glm::vec2 s);
    glm::vec2 GetTextureScale(const std::string& name) const;
    void SetTextureOffset(const std::string& name, glm::vec2 o);
    glm::vec2 GetTextureOffset(const std::string& name) const;

    // "_Color" and "_MainTex" shorthands.
    glm::vec4 Color() const { return GetColor("_Color"); }
    void SetColor(const glm::vec4& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    glm::vec2 MainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(glm::vec2 s) { SetTextureScale("_MainTex", s); }
    glm::vec2 MainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(glm::vec2 o) { SetTextureOffset("_MainTex", o); }

    void EnableKeyword(const std::string& k);
    void DisableKeyword(const std::string& k);
    bool IsKeywordEnabled(const std::string& k) const;

    // Bumped on every change; the renderer re-sends uniforms only when it moves.
    uint64_t Version() const { return version_; }
    // Seconds (unscaled) since this material was made; effects like the dissolve run on it.
    double CreatedTime() const { return createdTime_; }
    void ResetCreatedTime();

    // Values as the renderer reads them: the material's own, else the shader's default.
    struct Value {
        int id = -1;
        ShaderPropertyType type = ShaderPropertyType::Float;
        glm::vec4 v{0.0f};
        glm::vec4 st{1, 1, 0, 0};
        std::shared_ptr<Texture> texture;
    };
    const Value* Find(int id) const;
    const std::vector<Value>& Values() const { return values_; }

    // Authored fields (read from material assets).
    bool OnLoaded(std::string& error) override;

private:
    friend struct MaterialRegistration;
    Value& Slot(int id, ShaderPropertyType type);
    const Value* FindByName(const std::string& name) const;

    std::string shaderName_ = "Standard";
    int queue_ = -1;
    std::vector<Value> values_;
    std::vector<std::string> keywords_;
    bool keywordsInitialized_ = false;
    MaterialPropertyTable authored_;
    uint64_t version_ = 1;
    double createdTime_ = 0.0;
};

}  // namespace engine
