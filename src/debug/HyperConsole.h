// The developer console of the boot scene: finds every member marked with ConsoleCommand on the
// components loaded when it starts, builds a button, slider or selector for each inside its panel
// on first opening, shows method results as button labels and runs keyed commands from the
// keyboard. Enabled with --debug (and in debug builds); opened by its corner button or the
// backquote key.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "debug/CommandInfoCache.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class HyperConsole : public engine::Component {
public:
    static constexpr int kExecutionOrder = -100;

    // ---- authored ----
    bool Enabled = false;
    engine::Ref<engine::SceneObject> ConsoleCanvas;
    engine::Ref<engine::SceneObject> Container;
    engine::Ref<engine::Button> OpenButton;
    std::shared_ptr<engine::Template> ConsoleButton;
    std::shared_ptr<engine::Template> ConsoleSlider;
    std::shared_ptr<engine::Template> ConsoleSelector;
    float RowHeight = 112.0f;  // canvas units between controls
    int32_t RowsPerColumn = 12;
    float ColumnWidth = 470.0f;

    // ---- state ----
    std::vector<std::unique_ptr<CommandInfoCache>> cache;
    bool consoleVisible = false;
    bool inited = false;
    std::map<CommandInfoCache*, engine::Ref<engine::Text>> labels;

    void Awake() override;
    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    void Show();
    // Finds the marked members of every active component now loaded (done once, on the first frame).
    void FindCommands();
    CommandInfoCache* FindCommand(const std::string& name) const;

    // Whether this run asked for the console (--debug, or a debug build).
    static bool RequestedByLaunch();

private:
    void Build();
    engine::ScopedConnection openConn_;
    std::vector<engine::ScopedConnection> controlConns_;
};
