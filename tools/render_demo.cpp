// Renders the demo scene for a few frames and writes the last one as a PNG:
//   render_demo [out.png] [frames]
// Works with or without a display (SDL's offscreen driver).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/App.h"
#include "engine/platform/Window.h"
#include "tools/DemoScene.h"

int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : "demo.png";
    int frames = argc > 2 ? std::atoi(argv[2]) : 20;
    engine::AppConfig cfg;
    cfg.headless = false;
    engine::App app(cfg);
    std::string error;
    engine::Window* w = engine::Window::Create(engine::WindowConfig{}, error);
    if (!w) {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
        return 1;
    }
    auto* renderer = app.GetSubsystem<engine::Renderer>();
    demo::Build(app);
    for (int i = 0; i < frames; ++i) {
        if (i == frames - 1) renderer->RequestScreenshot(out);
        app.Frame();
    }
    const auto& s = renderer->Stats();
    std::printf("%s: %d draw calls (%d shadow, %d UI), %lld triangles, %d visible, %.2f ms CPU, driver %s\n", out.c_str(), s.drawCalls,
                s.shadowDrawCalls, s.uiDrawCalls, static_cast<long long>(s.triangles), s.visibleRenderers, s.cpuMilliseconds, w->VideoDriver());
    return renderer->LastScreenshotOk() ? 0 : 1;
}
