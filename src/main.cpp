// Wrapstrike: starts the runtime with the boot scene.
#include <cstdio>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    engine::AppConfig config;
    int frames = 120;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::stoi(argv[++i]);
    }
    engine::App app(config);
    engine::Scene* boot = app.CreateScene("Boot", 0);
    (void)boot;
    engine::Log::Info("runtime started with an empty boot scene (the game is not built yet)");
    app.RunFrames(frames);
    return 0;
}
