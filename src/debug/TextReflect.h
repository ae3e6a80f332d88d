// Fills a value into a text on its first frame: every occurrence of Tag in the text becomes the
// value found by following a dotted member path from Object (a component or asset), through
// references, assets and records ("GameController.gameModel.Level").
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"

class TextReflect : public engine::Component {
public:
    static constexpr const char* kBadPath = "Properties path is not correct";

    std::string Tag;
    engine::Ref<engine::Component> Object;
    std::string Property;

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    // The value at `path` below `instance`; null when a step yields none. Throws
    // std::invalid_argument(kBadPath) when a step names no member.
    static nlohmann::json GetDeepPropertyValue(const engine::Object* instance, const std::string& path);
};
