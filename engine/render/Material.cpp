/*
 * Stores a material as a shader name, a keyword list and a sparse list of values laid over the
 * shader's defaults. Setters find or create their entry through Slot and raise version_; the float
 * and vector getters fall back from the entry to the shader's default and then to zero. OnLoaded
 * turns the authored JSON into values through the same setters. An unknown shader name is kept as
 * it is, and GetShader puts the error shader in its place.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/AssetDesc.h"

namespace engine {

struct MaterialRegistration {
    MaterialRegistration() {
        TypeBuilder<Material>("Material")
            .Base<Asset>()
            .Field("Shader", &Material::shaderName_)
            .Field("RenderQueue", &Material::queue_)
            .Field("Properties", &Material::authored_)
            .Field("Keywords", &Material::keywords_);
    }
};
static MaterialRegistration materialRegistration_;

// Takes no keywords yet: SetShader or OnLoaded fills in the shader's defaults while
// keywordsInitialized_ is false.
Material::Material() { ResetCreatedTime(); }
Material::Material(const std::string& shaderName) : shaderName_(shaderName) {
    ResetCreatedTime();
    if (!Shader::Find(shaderName)) Log::Error("Material: unknown shader \"{0}\"; drawn with the error look", shaderName);
    keywords_ = GetShader()->defaultKeywords;
    keywordsInitialized_ = true;
}

void Material::ResetCreatedTime() { createdTime_ = Time::UnscaledTime(); }

// The copy gets its own values and creation time, but its texture pointers refer to the same
// textures. Its values come from values_, not from authored_.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>();
    m->shaderName_ = shaderName_;
    m->CopyPropertiesFrom(*this);
    m->queue_ = queue_;
    m->keywords_ = keywords_;
    m->keywordsInitialized_ = keywordsInitialized_;
    m->SetName(GetName() + " (Instance)");
    return m;
}

// Replaces the whole list instead of merging: a property that other has not set goes back to the
// shader's default here. Shader, queue and keywords stay.
void Material::CopyPropertiesFrom(const Material& other) {
    values_ = other.values_;
    ++version_;
}

// Callers use the result without a null check, so an unknown name must end at the error shader.
const Shader* Material::GetShader() const {
    const Shader* s = Shader::Find(shaderName_);
    return s ? s : Shader::ErrorShader();
}

// Values and keywords survive a change of shader; the new shader's default keywords are taken only
// if none were settled before.
void Material::SetShader(const std::string& name) {
    if (!Shader::Find(name)) Log::Error("Material {0}: unknown shader \"{1}\"; drawn with the error look", GetName(), name);
    shaderName_ = name;
    if (!keywordsInitialized_) {
        keywords_ = GetShader()->defaultKeywords;
        keywordsInitialized_ = true;
    }
    ++version_;
}

// A negative queue_ means the shader decides, so 0 is a real override.
int Material::GetRenderQueue() const { return queue_ >= 0 ? queue_ : GetShader()->renderQueue; }

const Material::Value* Material::Find(int id) const {
    for (const Value& v : values_)
        if (v.id == id) return &v;
    return nullptr;
}

const Material::Value* Material::FindByName(const std::string& name) const { return Find(Shader::PropertyToID(name)); }

// An existing entry changes type but keeps its other fields, so setting a texture does not lose
// its scale and offset. A new entry starts from the shader's default. The reference points into
// values_ and is good only until another entry is added.
Material::Value& Material::Slot(int id, ShaderPropertyType type) {
    for (Value& v : values_)
        if (v.id == id) {
            v.type = type;
            return v;
        }
    Value v;
    v.id = id;
    v.type = type;
    if (const ShaderProperty* p = GetShader()->FindProperty(id)) v.v = p->value;
    values_.push_back(v);
    return values_.back();
}

bool Material::HasProperty(const std::string& name) const {
    int id = Shader::PropertyToID(name);
    return Find(id) || GetShader()->FindProperty(id);
}

void Material::SetFloat(const std::string& name, float v) {
    Slot(Shader::PropertyToID(name), ShaderPropertyType::Float).v = glm::vec4(v, 0, 0, 0);
    ++version_;
}
float Material::GetFloat(const std::string& name) const {
    int id = Shader::PropertyToID(name);
    if (const Value* v = Find(id)) return v->v.x;
    if (const ShaderProperty* p = GetShader()->FindProperty(id)) return p->value.x;
    return 0.0f;
}
void Material::SetVector(const std::string& name, const glm::vec4& v) {
    Slot(Shader::PropertyToID(name), ShaderPropertyType::Vector).v = v;
    ++version_;
}
glm::vec4 Material::GetVector(const std::string& name) const {
    int id = Shader::PropertyToID(name);
    if (const Value* v = Find(id)) return v->v;
    if (const ShaderProperty* p = GetShader()->FindProperty(id)) return p->value;
    return glm::vec4(0.0f);
}
void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> t) {
    Slot(Shader::PropertyToID(name), ShaderPropertyType::Texture).texture = std::move(t);
    ++version_;
}
// Unlike GetFloat and GetVector, this does not ask the shader for a default: an unset texture is
// null.
std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    const Value* v = FindByName(name);
    return v ? v->texture : nullptr;
}
// st holds the scale in x, y and the offset in z, w, so each setter writes its half and leaves the
// other alone.
void Material::SetTextureScale(const std::string& name, glm::vec2 s) {
    Value& v = Slot(Shader::PropertyToID(name), ShaderPropertyType::Texture);
    v.st.x = s.x;
    v.st.y = s.y;
    ++version_;
}
glm::vec2 Material::GetTextureScale(const std::string& name) const {
    const Value* v = FindByName(name);
    return v ? glm::vec2(v->st.x, v->st.y) : glm::vec2(1.0f);
}
void Material::SetTextureOffset(const std::string& name, glm::vec2 o) {
    Value& v = Slot(Shader::PropertyToID(name), ShaderPropertyType::Texture);
    v.st.z = o.x;
    v.st.w = o.y;
    ++version_;
}
glm::vec2 Material::GetTextureOffset(const std::string& name) const {
    const Value* v = FindByName(name);
    return v ? glm::vec2(v->st.z, v->st.w) : glm::vec2(0.0f);
}

void Material::EnableKeyword(const std::string& k) {
    if (!IsKeywordEnabled(k)) keywords_.push_back(k);
    // Marks the list as chosen, so that a later SetShader or OnLoaded does not replace it with the
    // shader's defaults.
    keywordsInitialized_ = true;
    ++version_;
}
void Material::DisableKeyword(const std::string& k) {
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), k), keywords_.end());
    keywordsInitialized_ = true;
    ++version_;
}
bool Material::IsKeywordEnabled(const std::string& k) const {
    return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}

namespace {
// Accepts 2 to 4 numbers and fills the rest with z = 0 and w = 1, so a colour of three numbers is
// opaque and [1, 0.5] becomes (1, 0.5, 0, 1). On failure out may be partly written and must not be
// used.
bool ReadVec(const nlohmann::json& j, glm::vec4& out) {
    if (!j.is_array() || j.size() < 2 || j.size() > 4) return false;
    out = glm::vec4(0, 0, 0, 1);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[int(i)] = j[i].get<float>();
    }
    return true;
}
}  // namespace

bool Material::OnLoaded(std::string& error) {
    if (!Shader::Find(shaderName_)) {
        error = "Shader: unknown shader \"" + shaderName_ + "\"";
        return false;
    }
    // Authored keywords win; the shader's defaults are used only when the list is empty.
    if (!keywordsInitialized_ && keywords_.empty()) keywords_ = GetShader()->defaultKeywords;
    keywordsInitialized_ = true;
    // The order of the cases matters: a string is tried as a colour first, and only one that does
    // not parse is taken as a texture path. A failure stops the load, with the properties before
    // it already applied.
    for (auto& [name, j] : authored_.values.items()) {
        const std::string where = "Properties." + name + ": ";
        glm::vec4 v;
        if (j.is_number()) {
            SetFloat(name, j.get<float>());
        } else if (j.is_boolean()) {
            SetFloat(name, j.get<bool>() ? 1.0f : 0.0f);
        } else if (ReadVec(j, v)) {
            SetVector(name, v);
        } else if (j.is_string() && AssetDesc::ParseColor(j.get<std::string>(), v)) {
            SetVector(name, v);
        } else if (j.is_string() || j.is_object()) {
            std::string path = j.is_string() ? j.get<std::string>() : j.value("texture", std::string());
            std::shared_ptr<Texture> tex;
            // An empty path, or an object without "texture", stores a null texture without an
            // error, so an object can give just a scale or offset.
            if (!path.empty()) {
                std::string why;
                tex = Assets::Load<Texture>(path, &why);
                if (!tex) {
                    // Drawn magenta rather than refused: a missing picture must not hide the object.
                    Log::Error("{0}: {1}texture {2} could not be loaded; drawn magenta", AssetPath(), where, path);
                    tex = Texture::Magenta();
                }
            }
            SetTexture(name, tex);
            if (j.is_object()) {
                glm::vec4 s;
                if (j.contains("scale")) {
                    if (!ReadVec(j["scale"], s)) { error = where + "scale: expected [x, y]"; return false; }
                    SetTextureScale(name, glm::vec2(s));
                }
                if (j.contains("offset")) {
                    if (!ReadVec(j["offset"], s)) { error = where + "offset: expected [x, y]"; return false; }
                    SetTextureOffset(name, glm::vec2(s));
                }
            }
        } else {
            error = where + "expected a number, a colour [r, g, b, a] or \"#rrggbb\", or a texture path";
            return false;
        }
    }
    return true;
}

}  // namespace engine
