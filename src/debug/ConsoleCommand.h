// The marker that puts a member into the developer console: a method becomes a button (with an
// optional key), a property a slider or a left/right selector. Attach it where the type registers
// its members:
//
//   .Method("CMD_FINISH_LEVEL", &GameCommands::CMD_FINISH_LEVEL).With(ConsoleCommand("Win Level", engine::Key::W))
//   .Property<float>("CMD_ENEMY_SIZE", get, set, kConsoleProperty).With(ConsoleCommand("Enemy size", 1.0f, 3.0f))
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/input/Input.h"

enum class ConsoleInputType : int32_t { Button = 0, Slider = 1, Selector = 2 };

struct ConsoleCommand {
    std::string Name;
    std::string Selector;  // the method that supplies a selector's choices
    std::optional<engine::Key> Key;
    float MinValue = 0.0f;
    float MaxValue = 0.0f;
    ConsoleInputType Type = ConsoleInputType::Button;

    explicit ConsoleCommand(std::string name) : Name(std::move(name)) {}
    ConsoleCommand(std::string name, engine::Key key) : Name(std::move(name)), Key(key) {}
    ConsoleCommand(std::string name, float minValue, float maxValue)
        : Name(std::move(name)), MinValue(minValue), MaxValue(maxValue), Type(ConsoleInputType::Slider) {}
    ConsoleCommand(std::string name, std::string selectorProperty)
        : Name(std::move(name)), Selector(std::move(selectorProperty)), Type(ConsoleInputType::Selector) {}
    ConsoleCommand(std::string name, const char* selectorProperty) : ConsoleCommand(std::move(name), std::string(selectorProperty)) {}
};

// Console properties are for the console only: shown and set there, never set from content.
inline constexpr uint32_t kConsoleProperty = engine::kFieldConsole | engine::kFieldReadOnly;
