/*
 * Keeps one process-wide table of 32 layer names and turns names into layer numbers and bit masks.
 * The table starts with built-in names; Load replaces it as a whole, SetName changes one entry,
 * and the look-ups read what it holds at that moment. A mask built earlier keeps its bits when
 * names change.
 */
#include "engine/core/Layers.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"

namespace engine {
namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> n = [] {
        std::array<std::string, 32> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return n;
}
}  // namespace

// Unnamed layers hold empty strings, so an empty name is refused; otherwise it would match layer 3
// of the defaults. Of duplicate names the lowest layer wins.
int Layers::NameToLayer(const std::string& name) {
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && Names()[i] == name) return i;
    return -1;
}
const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    return layer >= 0 && layer < 32 ? Names()[layer] : empty;
}
uint32_t Layers::GetMask(std::initializer_list<const char*> names) {
    uint32_t m = 0;
    for (const char* n : names) {
        int l = NameToLayer(n);
        // Unknown names add no bit. With the defaults, "Water" and "UI" give 1 << 4 | 1 << 5 = 48.
        if (l >= 0) m |= 1u << l;
    }
    return m;
}
void Layers::SetName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) Names()[layer] = name;
}
void Layers::ResetDefaults() {
    for (auto& n : Names()) n.clear();
    Names()[0] = "Default";
    Names()[1] = "TransparentFX";
    Names()[2] = "Ignore Raycast";
    Names()[4] = "Water";
    Names()[5] = "UI";
}
bool Layers::Load(const std::string& path, std::string& error) {
    nlohmann::json doc;
    if (!ReadJsonFile(path, doc, error)) return false;
    if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_array()) {
        error = path + ": layers: expected an array of up to 32 names";
        return false;
    }
    auto& arr = doc["layers"];
    if (arr.size() > 32) { error = path + ": layers: more than 32 layers"; return false; }
    std::array<std::string, 32> next;
    for (size_t i = 0; i < arr.size(); ++i) {
        if (!arr[i].is_string()) { error = path + ": layers[" + std::to_string(i) + "]: expected a name"; return false; }
        next[i] = arr[i].get<std::string>();
    }
    // Assigned only after every entry passed, so a failed load keeps the old names. Layers past
    // the array's end become unnamed, even those with a default.
    Names() = next;
    return true;
}

}  // namespace engine
