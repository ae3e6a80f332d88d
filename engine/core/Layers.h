// The 32 named layers that scene objects sit on (physics masks, cameras). Names come from
// content/layers.json; unnamed layers have empty names.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace engine {

class Layers {
public:
    static int NameToLayer(const std::string& name);  // -1 when unknown
    static const std::string& LayerToName(int layer);
    static uint32_t GetMask(std::initializer_list<const char*> names);
    static void SetName(int layer, const std::string& name);
    // Reads {"layers": ["Default", ...]} (index = layer). Returns false with an error on bad content.
    static bool Load(const std::string& path, std::string& error);
    static void ResetDefaults();
};

}  // namespace engine
