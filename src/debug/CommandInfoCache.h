// One member found by the developer console: the component that owns it and how to call, read or
// write it. Method commands are buttons (their result, when they have one, is shown as the
// button's label); property commands are sliders and selectors.
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "debug/ConsoleCommand.h"
#include "debug/SelectorList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class CommandInfoCache {
public:
    CommandInfoCache(std::string name, ConsoleCommand command, engine::Component* owner)
        : Name(std::move(name)), Command(std::move(command)), Owner(owner) {}
    virtual ~CommandInfoCache() = default;

    std::string Name;
    ConsoleCommand Command;
    engine::Ref<engine::Component> Owner;

    virtual void Invoke() {}
    virtual nlohmann::json GetValue() { return nullptr; }
    virtual void SetValue(const nlohmann::json&) {}
    virtual bool IsLabel() const { return false; }
    virtual std::string GetLabel() { return {}; }
};

class MethodInfoCache : public CommandInfoCache {
public:
    MethodInfoCache(ConsoleCommand command, engine::Component* owner, const engine::TypeInfo* type, const engine::MethodInfo* method, int depth)
        : CommandInfoCache(command.Name, command, owner), Method(method), type_(type), depth_(depth) {}
    const engine::MethodInfo* Method;

    void Invoke() override;
    nlohmann::json GetValue() override;
    bool IsLabel() const override { return Method->ReturnsValue(); }
    std::string GetLabel() override;

private:
    const engine::TypeInfo* type_;
    int depth_;
};

class PropertyInfoCache : public CommandInfoCache {
public:
    PropertyInfoCache(ConsoleCommand command, engine::Component* owner, const engine::TypeInfo* type, const engine::FieldInfo* property, int depth)
        : CommandInfoCache(command.Name, command, owner), Property(property), type_(type), depth_(depth) {}
    const engine::FieldInfo* Property;

    nlohmann::json GetValue() override;
    void SetValue(const nlohmann::json& value) override;
    // The choices from the method named by the command's Selector, on the owner's type; empty
    // (with a warning) when there is no such parameterless method.
    SelectorList<nlohmann::json> GetSelectorValues();

private:
    const engine::TypeInfo* type_;
    int depth_;
};

// The text a console shows for a value: strings bare, numbers and the rest as JSON.
std::string ConsoleValueText(const nlohmann::json& value);
