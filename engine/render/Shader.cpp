/*
 * Keeps the process-wide registry of shaders by name and the table that turns property names into
 * integer ids. The registry fills itself with the built-in looks on the first lookup, listing or
 * registration, so callers need no setup call. Registering stamps each property with its id, and
 * lookups by id then scan that shader's property list. Nothing here takes a lock, so calls must
 * not overlap across threads.
 */
#include "engine/render/Shader.h"

#include <map>
#include <unordered_map>

#include "engine/render/GpuBackend.h"

namespace engine {
namespace {
struct ShaderState {
    std::map<std::string, std::shared_ptr<Shader>> shaders;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
    bool builtinsRegistered = false;
};
ShaderState& State() {
    static ShaderState s;
    return s;
}
void EnsureBuiltins() {
    ShaderState& s = State();
    if (s.builtinsRegistered) return;
    // Set before registering: Shader::Register calls EnsureBuiltins again and would otherwise
    // recurse without end.
    s.builtinsRegistered = true;
    detail::RegisterBuiltinShaders();
}
}  // namespace

const ShaderProperty* Shader::FindProperty(int id) const {
    for (const auto& p : properties)
        if (p.id == id) return &p;
    return nullptr;
}

int Shader::PropertyIndex(int id) const {
    for (size_t i = 0; i < properties.size(); ++i)
        if (properties[i].id == id) return static_cast<int>(i);
    return -1;
}

const Shader* Shader::Find(const std::string& name) {
    EnsureBuiltins();
    auto& m = State().shaders;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.get();
}

const Shader* Shader::ErrorShader() {
    const Shader* s = Find("Hidden/Error");
    return s;
}

void Shader::Register(std::shared_ptr<Shader> shader) {
    if (!shader) return;
    // With the built-ins in first, a game's shader of the same name replaces the built-in one, not
    // the other way round.
    EnsureBuiltins();
    for (auto& p : shader->properties) p.id = PropertyToID(p.name);
    State().shaders[shader->name] = std::move(shader);
}

std::vector<std::string> Shader::Names() {
    EnsureBuiltins();
    std::vector<std::string> out;
    for (auto& [n, s] : State().shaders)
        if (n.rfind("Hidden/", 0) != 0) out.push_back(n);
    return out;
}

int Shader::PropertyToID(const std::string& name) {
    auto& s = State();
    auto it = s.ids.find(name);
    if (it != s.ids.end()) return it->second;
    int id = static_cast<int>(s.names.size());
    s.names.push_back(name);
    s.ids.emplace(name, id);
    return id;
}

const std::string& Shader::IDToProperty(int id) {
    static const std::string none;
    auto& s = State();
    return id >= 0 && id < static_cast<int>(s.names.size()) ? s.names[id] : none;
}

}  // namespace engine
