// Draws each frame: the sky, every enabled mesh renderer, particle system, line and 3D text seen
// by the cameras (opaque front to back, then transparent back to front, then overlays), the sun's
// shadow map, and then the UI through the painter. It needs a GL 3.3 context made current by the
// window layer; without one (headless runs) it draws nothing and costs nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Subsystem.h"
#include "engine/render/UiDraw.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;

struct RenderStats {
    int drawCalls = 0;
    int shadowDrawCalls = 0;  // included in drawCalls
    int uiDrawCalls = 0;      // included in drawCalls
    int visibleRenderers = 0;
    int culledRenderers = 0;
    int particles = 0;
    int64_t triangles = 0;
    int programLinks = 0;  // shader programs linked in the frame (a first use, or a tier's new lighting)
    double cpuMilliseconds = 0.0;  // time spent in Render() on the CPU, the GL driver's included
    // Of that, the renderer's own work without GL calls: gathering, culling, sorting and batching
    // the draws, and building the UI's vertices. With a software GL the driver's share is the
    // rasterising itself, so this is the figure that says what submission costs the game.
    double prepareMilliseconds = 0.0;
};

class Renderer : public Subsystem {
public:
    Renderer();
    ~Renderer() override;
    const char* Name() const override { return "Renderer"; }

    // The window layer calls these around the life of its GL context (current on this thread).
    bool AttachContext(std::string& error);
    void DetachContext();
    bool HasContext() const;

    void Render() override;
    void EndFrame() override;
    void OnShutdown() override { DetachContext(); }

    // The UI draws through these after the 3D pass, in registration order, each frame.
    using OverlayCallback = std::function<void(IUiPainter&)>;
    void SetOverlayCallback(OverlayCallback fn);  // replaces all
    int AddOverlayCallback(OverlayCallback fn);
    void RemoveOverlayCallback(int id);

    // Writes the next rendered frame (3D and UI) to a PNG. Returns at once; the file appears
    // after the next Render(). LastScreenshotOk() tells how the last one went.
    void RequestScreenshot(const std::string& path);
    bool ScreenshotPending() const { return !screenshotPath_.empty(); }
    // Writes the frame rendered last to a PNG now (a run that ends before its asked-for frame).
    bool SaveLastFrame(const std::string& path);
    bool LastScreenshotOk() const { return lastScreenshotOk_; }
    // Reads back the last rendered frame (RGBA8, row 0 at the bottom). False without a context.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // Global switch for the sun's shadow map (a light's own setting must also allow it).
    void SetShadowsEnabled(bool on) { shadowsEnabled_ = on; }
    bool ShadowsEnabled() const { return shadowsEnabled_; }
    // Soft shadow edges (nine filtered taps of the shadow map) or one tap.
    void SetSoftShadows(bool on) { softShadows_ = on; }
    bool SoftShadows() const { return softShadows_; }
    // Highlights on lit surfaces. Off, lighting is diffuse and ambient only (cheaper per pixel).
    void SetSpecular(bool on) { specular_ = on; }
    bool Specular() const { return specular_; }
    // Meshes that carry a coarse stand-in (Mesh::SetCoarse) are drawn as that: fewer vertices
    // for a machine whose GL does vertex work on the CPU.
    void SetCoarseMeshes(bool on) { coarseMeshes_ = on; }
    bool CoarseMeshes() const { return coarseMeshes_; }
    // The 3D passes draw at this share of the window's size (0.25 to 1) and are stretched over
    // it (at exactly half size by repeating each pixel, otherwise filtered); the UI always draws
    // at full size.
    void SetRenderScale(float scale) { renderScale_ = scale; }
    float RenderScale() const { return renderScale_; }

    // Draws straight into the window instead of into a frame target copied to it afterwards: one
    // full-screen copy less, which a software GL pays for on every frame. Only for a window whose
    // drawable follows the screen size (not the offscreen driver's surface), and the frame can
    // then only be read back before it is presented (a screenshot asked for with
    // RequestScreenshot), not after the frame by ReadPixels.
    void SetDrawToWindow(bool on) { drawToWindow_ = on; }
    bool DrawToWindow() const { return drawToWindow_; }

    const RenderStats& Stats() const { return stats_; }

    // The renderer of the current App, added when missing.
    static Renderer* Ensure();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    struct Callback {
        int id;
        OverlayCallback fn;
    };
    std::vector<Callback> overlays_;
    int nextOverlayId_ = 1;
    std::string screenshotPath_;
    bool lastScreenshotOk_ = false;
    bool shadowsEnabled_ = true;
    bool softShadows_ = true;
    bool specular_ = true;
    bool coarseMeshes_ = false;
    bool drawToWindow_ = false;
    float renderScale_ = 1.0f;
    RenderStats stats_;
};

}  // namespace engine
