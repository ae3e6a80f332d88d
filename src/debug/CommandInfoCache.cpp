/*
 * Connects console entries to live components through reflection, with JSON as the common value
 * format. Each access first tests Owner, then uses Up with the stored depth to get the pointer
 * that the registered accessor expects. If the owner is gone, reads give null and writes do
 * nothing.
 */
#include "debug/CommandInfoCache.h"

#include "engine/core/Log.h"

std::string ConsoleValueText(const nlohmann::json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

void MethodInfoCache::Invoke() {
    if (!Owner || !Method->invoke) return;
    Method->invoke(type_->Up(Owner.Get(), depth_));
}

nlohmann::json MethodInfoCache::GetValue() {
    if (!Owner || !Method->invoke) return nullptr;
    return Method->invoke(type_->Up(Owner.Get(), depth_));
}

// Reading the label runs the method itself, so a method that returns a value is called whenever
// its label is fetched.
std::string MethodInfoCache::GetLabel() { return ConsoleValueText(GetValue()); }

nlohmann::json PropertyInfoCache::GetValue() {
    if (!Owner) return nullptr;
    return Property->get(type_->Up(Owner.Get(), depth_), false);
}

void PropertyInfoCache::SetValue(const nlohmann::json& value) {
    if (!Owner) return;
    engine::LoadContext ctx;
    ctx.file = "console";
    ctx.path = Name;
    if (!Property->set(type_->Up(Owner.Get(), depth_), value, ctx))
        for (const std::string& e : ctx.errors) engine::Log::Warning("console: {0} not set: {1}", Name, e);
}

SelectorList<nlohmann::json> PropertyInfoCache::GetSelectorValues() {
    SelectorList<nlohmann::json> out;
    if (!Owner) return out;
    // The selector method may be declared at another level of the hierarchy than the property, so
    // it needs its own depth.
    int depth = 0;
    const engine::MethodInfo* m = type_->FindMethod(Command.Selector, &depth);
    if (!m || !m->invoke) {
        engine::Log::Warning("console: {0} has no parameterless method {1} for the choices of \"{2}\"", type_->name, Command.Selector, Name);
        return out;
    }
    nlohmann::json list = m->invoke(type_->Up(Owner.Get(), depth));
    if (!list.is_array()) return out;
    for (const auto& e : list)
        if (e.is_array() && e.size() == 2 && e[0].is_string()) out.AddBoxed(e[0].get<std::string>(), e[1]);
    return out;
}
