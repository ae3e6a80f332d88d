/*
 * Raises and lowers the weight of an animator layer with the enemy's bound state, as long as the
 * level's tape template is electric. Start finds the level controller, animator, enemy and layer
 * index; Update does nothing unless it has them all. Whether the tape is electric is read from the
 * template's JSON by ElectricOf, which can climb through several templates, so the answer is kept
 * until the controller holds another template.
 */
#include "enemies/Electrocuted.h"

#include <nlohmann/json.hpp>

#include "enemies/Enemy.h"
#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "play/LevelController.h"

static engine::TypeBuilder<Electrocuted> reg_ = engine::TypeBuilder<Electrocuted>("Electrocuted").Base<engine::Component>();

namespace {

// The root object of a template document.
const nlohmann::json* RootObject(const nlohmann::json& doc) {
    if (!doc.is_object()) return nullptr;
    if (auto it = doc.find("object"); it != doc.end() && it->is_object()) return &*it;
    if (auto it = doc.find("objects"); it != doc.end() && it->is_array() && !it->empty() && (*it)[0].is_object()) return &(*it)[0];
    return nullptr;
}

// The root's own Tape.IsElectric: from its overrides first, then its components, then the template
// it instances. Empty when nothing on the way says.
std::optional<bool> ElectricOf(const nlohmann::json& root, int depth) {
    // The first root has depth 0, so at most nine roots are read before the search gives up.
    if (depth > 8) return std::nullopt;  // a template that refers to itself
    if (auto ov = root.find("overrides"); ov != root.end() && ov->is_object())
        if (auto self = ov->find(""); self != ov->end() && self->is_object())
            if (auto tape = self->find("Tape"); tape != self->end() && tape->is_object())
                if (auto e = tape->find("IsElectric"); e != tape->end() && e->is_boolean()) return e->get<bool>();
    // Read after the overrides, so a value overridden on this root wins over the one its component
    // carries.
    if (auto comps = root.find("components"); comps != root.end() && comps->is_array())
        for (const auto& c : *comps)
            if (c.is_object() && c.value("type", "") == "Tape")
                if (auto e = c.find("IsElectric"); e != c.end() && e->is_boolean()) return e->get<bool>();
    if (auto base = root.find("template"); base != root.end() && base->is_string())
        if (auto tpl = engine::Assets::Load<engine::Template>(base->get<std::string>()))
            if (const nlohmann::json* r = RootObject(tpl->document)) return ElectricOf(*r, depth + 1);
    return std::nullopt;
}

}  // namespace

bool Electrocuted::IsElectricTape(const std::shared_ptr<engine::Template>& tapeTemplate) {
    if (!tapeTemplate) return false;
    const nlohmann::json* root = RootObject(tapeTemplate->document);
    // A tape on which nothing states the flag counts as not electric.
    return root && ElectricOf(*root, 0).value_or(false);
}

void Electrocuted::Start() {
    _levelController = engine::FindObjectOfType<LevelController>();
    _animator = GetComponentInChildren<engine::Animator>();
    _enemy = GetComponent<Enemy>();
    if (_animator) _additiveLayer = _animator->GetLayerIndex("Additive");
    if (!_enemy || !_animator || _additiveLayer < 0)
        engine::Log::Error("Electrocuted on {0}: {1}; no shock pose", GetName(),
                           !_enemy ? "no Enemy on its object" : !_animator ? "no Animator below it" : "its animator has no \"Additive\" layer");
}

void Electrocuted::Update() {
    if (!_levelController || !_animator || !_enemy || _additiveLayer < 0) return;
    const std::shared_ptr<engine::Template>& tape = _levelController->TapePrefab;
    // Compares addresses only, which keeps the JSON walk out of ordinary frames. With no tape from
    // the start, null equals the initial checked_ and electric_ stays false.
    if (tape.get() != checked_) {
        checked_ = tape.get();
        electric_ = IsElectricTape(tape);
    }
    if (!electric_) return;
    _animator->SetLayerWeight(_additiveLayer, _enemy->Bounded() ? 1.0f : 0.0f);
}
