/*
 * Turns marked members into on-screen controls in three stages. Start collects them into cache,
 * the first Show builds one control per usable entry, and Update refreshes labels and checks keys.
 * The cache owns the command objects, while labels and the control callbacks point into it, so its
 * entries must outlive the built controls. Enabled gates the whole flow: when it is false Start
 * collects nothing, and Show and Update return at once.
 */
#include "debug/HyperConsole.h"

#include "core/kernel/CommandLine.h"
#include "debug/ConsoleControls.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

bool HyperConsole::RequestedByLaunch() {
#ifndef NDEBUG
    return true;
#else
    // A release build in which Launch is null counts as not asked for.
    return Kernel::CommandLine::Launch && Kernel::CommandLine::Launch->debug;
#endif
}

void HyperConsole::Awake() {
    // The request can only switch the console on, so an authored Enabled of true stays true
    // without it.
    if (RequestedByLaunch()) Enabled = true;
    if (OpenButton) openConn_ = OpenButton->onClick.Subscribe([this] { Show(); });
}

void HyperConsole::Start() {
    if (ConsoleCanvas) ConsoleCanvas->SetActive(Enabled);
    if (Container) Container->SetActive(false);
    if (Enabled) FindCommands();
}

void HyperConsole::FindCommands() {
    // Clearing destroys the old command objects, and the labels and callbacks made by Build hold
    // raw pointers to them. Collect therefore before the first opening; a later call would also
    // add no controls, because Build runs only once.
    cache.clear();
    engine::App* app = engine::App::Current();
    if (!app) return;
    auto& registry = engine::TypeRegistry::Get();
    for (engine::Component* c : app->AllComponents(false)) {
        const engine::TypeInfo* type = registry.OfObject(c);
        if (!type) continue;
        type->ForEachMethod([&](const engine::MethodInfo& m, int depth) {
            const ConsoleCommand* cmd = m.Attribute<ConsoleCommand>();
            if (!cmd) return;
            if (cmd->Type != ConsoleInputType::Button) {
                engine::Log::Warning("console: {0}.{1} is a method; only buttons call methods, so it is skipped", type->name, m.name);
                return;
            }
            if (!m.invoke) {
                engine::Log::Warning("console: {0}.{1} takes parameters; a button calls it without any, so it is skipped", type->name, m.name);
                return;
            }
            // depth: how many bases up from the component's registered type the method was declared.
            cache.push_back(std::make_unique<MethodInfoCache>(*cmd, c, type, &m, depth));
        });
        type->ForEachField([&](const engine::FieldInfo& f, int depth) {
            const ConsoleCommand* cmd = f.Attribute<ConsoleCommand>();
            if (!cmd) return;
            if (cmd->Type == ConsoleInputType::Button) {
                engine::Log::Warning("console: {0}.{1} is a property; a button needs a method, so it is skipped", type->name, f.name);
                return;
            }
            // Sliders carry a float, so a field passes with one of these three type names alone;
            // selectors accept any field type.
            if (cmd->Type == ConsoleInputType::Slider && f.typeName != "float" && f.typeName != "int" && f.typeName != "double") {
                engine::Log::Warning("console: {0}.{1} is not a number; a slider cannot show it, so it is skipped", type->name, f.name);
                return;
            }
            cache.push_back(std::make_unique<PropertyInfoCache>(*cmd, c, type, &f, depth));
        });
    }
}

// Matches the name exactly and returns the first hit in collection order, so a duplicate name
// hides later entries. The pointer belongs to cache; null means no match.
CommandInfoCache* HyperConsole::FindCommand(const std::string& name) const {
    for (const auto& c : cache)
        if (c->Name == name) return c.get();
    return nullptr;
}

// Toggles the panel and creates its controls on the first call that gets past the guard. inited is
// set even when Build found no Container, so building is not tried again.
void HyperConsole::Show() {
    if (!GetSceneObject()->ActiveInHierarchy() || !Enabled) return;
    consoleVisible = !consoleVisible;
    if (ConsoleCanvas) ConsoleCanvas->SetActive(true);
    if (Container) Container->SetActive(consoleVisible);
    if (!inited) Build();
    inited = true;
}

void HyperConsole::Build() {
    if (!Container) return;
    engine::Transform* parent = &Container->GetTransform();
    int row = 0;
    for (const auto& up : cache) {
        CommandInfoCache* cmd = up.get();
        std::shared_ptr<engine::Template> tpl = cmd->Command.Type == ConsoleInputType::Button   ? ConsoleButton
                                                : cmd->Command.Type == ConsoleInputType::Slider ? ConsoleSlider
                                                                                                : ConsoleSelector;
        // An unauthored template skips the command before row advances, leaving no gap in the
        // layout.
        if (!tpl) continue;
        engine::SceneObject* obj = engine::Instantiate(tpl, parent);
        if (!obj) continue;
        if (auto* rt = obj->GetComponent<engine::RectTransform>()) {
            // Fills one column after another, offset from the template's own position. With 12
            // rows per column, row 13 gives column 1 and inColumn 1, so x grows by 470 and y drops
            // by 112. A RowsPerColumn of zero or less gives one endless column and avoids dividing
            // by zero.
            int column = RowsPerColumn > 0 ? row / RowsPerColumn : 0;
            int inColumn = RowsPerColumn > 0 ? row % RowsPerColumn : row;
            glm::vec2 p = rt->AnchoredPosition();
            rt->SetAnchoredPosition({p.x + float(column) * ColumnWidth, p.y - float(inColumn) * RowHeight});
        }
        ++row;
        switch (cmd->Command.Type) {
        case ConsoleInputType::Button: {
            auto* text = obj->GetComponentInChildren<engine::Text>(true);
            if (text) text->SetText(cmd->Name);
            if (cmd->IsLabel() && text) labels[cmd] = text;
            if (auto* button = obj->GetComponent<engine::Button>())
                controlConns_.emplace_back(button->onClick.Subscribe([cmd] { cmd->Invoke(); }));
            break;
        }
        case ConsoleInputType::Slider: {
            auto* control = obj->GetComponent<::ConsoleSlider>();
            if (!control) break;
            float value = cmd->GetValue().is_number() ? cmd->GetValue().get<float>() : cmd->Command.MinValue;
            control->Set(cmd->Name, value, cmd->Command.MinValue, cmd->Command.MaxValue);
            control->SetValue(value);
            // Subscribing after the initial Set and SetValue keeps the handler from writing back
            // to the field while the control is being filled.
            if (control->Slider)
                controlConns_.emplace_back(control->Slider->onValueChanged.Subscribe([cmd, control](float x) {
                    // Read before cmd->SetValue stores the new one: moving a field from 1.0 to 1.5
                    // passes 1.0 to Set, then stores 1.5.
                    nlohmann::json before = cmd->GetValue();
                    control->SetValue(x);
                    // The value text shows the value the move started from.
                    control->Set(cmd->Name, before.is_number() ? before.get<float>() : x, cmd->Command.MinValue, cmd->Command.MaxValue);
                    cmd->SetValue(x);
                }));
            break;
        }
        case ConsoleInputType::Selector: {
            auto* control = obj->GetComponent<::ConsoleSelector>();
            if (!control) break;
            // The cast holds because FindCommands stores fields alone under non-button types: a
            // method marked as a selector is skipped with a warning.
            auto* property = static_cast<PropertyInfoCache*>(cmd);
            nlohmann::json current = cmd->GetValue();
            control->SetValues(property->GetSelectorValues(), current.is_number_integer() ? current.get<int32_t>() : 0);
            controlConns_.emplace_back(control->actionExecuted.Subscribe([cmd](nlohmann::json v) { cmd->SetValue(v); }));
            break;
        }
        }
    }
}

// Labels and keys are served whether or not the panel is visible. labels has no entries until the
// first opening has built the buttons, while keyed commands come straight from cache and work
// before any control exists.
void HyperConsole::Update() {
    if (!Enabled) return;
    if (engine::Input::GetKeyDown(engine::Key::BackQuote)) Show();
    for (auto& [cmd, text] : labels)
        if (text) text->SetText(cmd->GetLabel());
    for (const auto& c : cache)
        if (c->Command.Key && engine::Input::GetKeyDown(*c->Command.Key)) c->Invoke();
}

static engine::TypeBuilder<HyperConsole> g_hyperConsoleType = engine::TypeBuilder<HyperConsole>("HyperConsole")
                                                                  .Base<engine::Component>()
                                                                  .Order(HyperConsole::kExecutionOrder)
                                                                  .Field("Enabled", &HyperConsole::Enabled)
                                                                  .Field("ConsoleCanvas", &HyperConsole::ConsoleCanvas)
                                                                  .Field("Container", &HyperConsole::Container)
                                                                  .Field("OpenButton", &HyperConsole::OpenButton)
                                                                  .Field("ConsoleButton", &HyperConsole::ConsoleButton)
                                                                  .Field("ConsoleSlider", &HyperConsole::ConsoleSlider)
                                                                  .Field("ConsoleSelector", &HyperConsole::ConsoleSelector)
                                                                  .Field("RowHeight", &HyperConsole::RowHeight)
                                                                  .Field("RowsPerColumn", &HyperConsole::RowsPerColumn)
                                                                  .Field("ColumnWidth", &HyperConsole::ColumnWidth);
