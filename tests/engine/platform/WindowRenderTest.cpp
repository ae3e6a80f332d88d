#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualityLadder.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/core/Event.h"
#include "tools/DemoScene.h"

using namespace engine;

namespace {

struct Picture {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    glm::vec3 At(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    }
    // Mean colour of a square around a pixel.
    glm::vec3 Mean(glm::vec2 c, int r = 3) const {
        glm::vec3 s(0);
        int n = 0;
        for (int y = int(c.y) - r; y <= int(c.y) + r; ++y)
            for (int x = int(c.x) - r; x <= int(c.x) + r; ++x, ++n) s += At(x, y);
        return s / float(n);
    }
    template <class F> int Count(glm::vec4 rect, F pred) const {
        int n = 0;
        for (int y = int(rect.y); y < int(rect.y + rect.w); ++y)
            for (int x = int(rect.x); x < int(rect.x + rect.z); ++x) n += pred(At(x, y));
        return n;
    }
    float Difference(const Picture& o, glm::vec4 rect) const {
        float d = 0;
        int n = 0;
        for (int y = int(rect.y); y < int(rect.y + rect.w); ++y)
            for (int x = int(rect.x); x < int(rect.x + rect.z); ++x, ++n) d += glm::length(At(x, y) - o.At(x, y));
        return n ? d / n : 0;
    }
};

float Luma(glm::vec3 c) { return glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f)); }

// Screen rectangle around a world box.
glm::vec4 ScreenRect(const Camera& cam, const Bounds& b, float pad = 4) {
    glm::vec2 mn(1e9f), mx(-1e9f);
    for (int i = 0; i < 8; ++i) {
        glm::vec3 c = b.center + b.extents * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        glm::vec2 s(cam.WorldToScreenPoint(c));
        mn = glm::min(mn, s);
        mx = glm::max(mx, s);
    }
    mn = glm::max(mn - pad, glm::vec2(0));
    mx = glm::min(mx + pad, glm::vec2(Screen::Width(), Screen::Height()));
    return glm::vec4(mn, mx - mn);
}

struct WindowFixture : ::testing::Test {
    AppConfig Config() {
        AppConfig c;
        c.headless = false;
        return c;
    }
    App app{Config()};
    Window* window = nullptr;
    Renderer* renderer = nullptr;
    void SetUp() override {
        std::string error;
        window = Window::Create(WindowConfig{}, error);
        ASSERT_TRUE(window) << error;
        renderer = app.GetSubsystem<Renderer>();
        ASSERT_TRUE(renderer);
    }
    Picture Frame() {
        app.Frame();
        Picture img;
        EXPECT_TRUE(renderer->ReadPixels(img.px, img.w, img.h));
        return img;
    }
};

}  // namespace

TEST_F(WindowFixture, OpensPortraitWithAContextEvenWithoutADisplay) {
    EXPECT_TRUE(window->IsOpen());
    EXPECT_TRUE(renderer->HasContext());
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    EXPECT_EQ(Input::ScreenSize(), glm::vec2(540, 960));
}

TEST_F(WindowFixture, DemoSceneScreenshotShowsEveryPart) {
    demo::Scene s = demo::Build(app);
    for (int i = 0; i < 8; ++i) app.Frame();
    const std::string path = ::testing::TempDir() + "/render_demo_test.png";
    std::filesystem::remove(path);
    renderer->RequestScreenshot(path);
    Picture full = Frame();
    ASSERT_TRUE(renderer->LastScreenshotOk());
    ASSERT_TRUE(std::filesystem::exists(path));
    // The written file is the frame that was read back.
    auto png = Texture::LoadFile(path);
    ASSERT_EQ(png->Width(), 540);
    ASSERT_EQ(png->Height(), 960);
    EXPECT_NEAR(glm::length(glm::vec3(png->GetPixel(270, 100)) - full.At(270, 100)), 0.0f, 0.01f);

    const RenderStats st = renderer->Stats();
    EXPECT_GT(st.shadowDrawCalls, 0);
    EXPECT_GT(st.uiDrawCalls, 0);
    EXPECT_LT(st.drawCalls, 60);

    // Sky overhead, above the panel: the gradient's blue.
    glm::vec3 sky = full.Mean({20, 940});
    EXPECT_GT(sky.b, sky.r);
    // UI: the panel's dark card, the green button and the yellow title text.
    glm::vec3 card = full.Mean({90, 880});
    EXPECT_LT(Luma(card), 0.3f);
    glm::vec3 button = full.Mean({185, 760});
    EXPECT_GT(button.g, button.r + 0.3f);
    EXPECT_GT(full.Count({150, 810, 240, 70}, [](glm::vec3 c) { return c.r > 0.8f && c.g > 0.7f && c.b < 0.5f; }), 200);

    // Tape: red-and-white stripes on its front and the plain yellow back within its box.
    glm::vec4 tapeRect = ScreenRect(*s.camera, s.tape->GetBounds());
    EXPECT_GT(full.Count(tapeRect, [](glm::vec3 c) { return c.r > 0.7f && c.g < 0.35f && c.b < 0.35f; }), 150);
    EXPECT_GT(full.Count(tapeRect, [](glm::vec3 c) { return c.r > 0.95f && c.g > 0.9f && c.b > 0.9f; }), 100);
    EXPECT_GT(full.Count(tapeRect, [](glm::vec3 c) { return c.r > 0.6f && c.g > 0.5f && c.b < 0.25f && c.r - c.g < 0.25f; }), 100);

    // Particles: clearing the burst changes the picture around it.
    Bounds burstBox(s.burst->GetTransform().Position(), glm::vec3(3.0f));
    glm::vec4 burstRect = ScreenRect(*s.camera, burstBox);
    s.burst->Stop(true, true);
    Picture noBurst = Frame();
    EXPECT_GT(full.Difference(noBurst, burstRect), 0.02f);
    EXPECT_GT(full.Count(burstRect, [](glm::vec3 c) { return Luma(c) > 0.9f; }),
              noBurst.Count(burstRect, [](glm::vec3 c) { return Luma(c) > 0.9f; }) + 50);

    // Shadows: switching them off lights up the ground behind the props (and nothing darkens).
    const glm::vec3 sphere(2.1f, 0.7f, 1.2f);
    const glm::vec3 dir = s.light->Direction();
    s.light->SetShadows(LightShadows::None);
    Picture noShadow = Frame();
    const glm::vec4 all(0, 0, 540, 960);
    EXPECT_GT(noShadow.Count(all, [&, i = 0](glm::vec3 c) mutable {
        glm::vec3 d = noBurst.At(i % 540, i / 540);
        ++i;
        return Luma(c) - Luma(d) > 0.08f;
    }), 1500);
    EXPECT_LT(noShadow.Count(all, [&, i = 0](glm::vec3 c) mutable {
        glm::vec3 d = noBurst.At(i % 540, i / 540);
        ++i;
        return Luma(d) - Luma(c) > 0.08f;
    }), 50);
    EXPECT_EQ(renderer->Stats().shadowDrawCalls, 0);
    // The global switch also turns them off.
    s.light->SetShadows(LightShadows::Soft);
    renderer->SetShadowsEnabled(false);
    Frame();
    EXPECT_EQ(renderer->Stats().shadowDrawCalls, 0);

    // Lit faces: the sphere's side toward the sun is brighter than the side away from it.
    glm::vec3 towardSun = sphere - dir * 0.65f, awayFromSun = sphere + glm::normalize(glm::vec3(dir.x, 0, dir.z)) * 0.65f;
    EXPECT_GT(Luma(noShadow.Mean(glm::vec2(s.camera->WorldToScreenPoint(towardSun)), 2)),
              Luma(noShadow.Mean(glm::vec2(s.camera->WorldToScreenPoint(awayFromSun)), 2)) + 0.05f);
}

TEST_F(WindowFixture, PointerEventsArriveInPixelsFromTheBottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.which = 0;
    e.button.x = 100;
    e.button.y = 60;  // from the top
    SDL_PushEvent(&e);
    app.Frame();  // the window reads events at the end of a frame for the next one
    app.Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(100, 900));
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&k);
    app.Frame();
    app.Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    app.Frame();
    EXPECT_TRUE(app.QuitRequested());
}

// A touch screen plays like the mouse: the first finger is pointer 0 in pixels from the bottom
// left, a second finger while it is down changes nothing, and lifting the first ends the press.
TEST_F(WindowFixture, FirstFingerDrivesThePointerLikeTheMouse) {
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;  // normalised, from the top left
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    const float w = float(Screen::Width()), h = float(Screen::Height());
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    app.Frame();
    app.Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(0.25f * w, 0.5f * h));
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger is ignored
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
    app.Frame();
    app.Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(0.5f * w, 0.75f * h));
    finger(SDL_FINGERUP, 8, 0.9f, 0.9f);  // lifting the ignored finger ends nothing
    app.Frame();
    app.Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    app.Frame();
    app.Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

// The window, the renderer and the UI in one App: a click on the demo panel's button arrives from
// SDL, is taken by the UI (not by gameplay), and after a resize the panel is laid out for the new
// window and drawn at its size.
TEST_F(WindowFixture, UiTakesPressesFromTheWindowAndFollowsResizes) {
    demo::Build(app);
    auto* start = FindObjectOfType<engine::Button>();
    ASSERT_TRUE(start);
    int clicks = 0;
    ScopedConnection c = start->onClick.Subscribe([&] { ++clicks; });
    auto push = [](Uint32 type, int x, int yFromTop) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = yFromTop;
        SDL_PushEvent(&e);
    };
    app.Frame();
    push(SDL_MOUSEBUTTONDOWN, 270, 960 - 757);  // the button's centre
    app.Frame();
    app.Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::PointerOverUI());
    push(SDL_MOUSEBUTTONUP, 270, 960 - 757);
    app.Frame();
    app.Frame();
    EXPECT_EQ(clicks, 1);

    window->SetSize(720, 1280);
    app.Frame();
    EXPECT_EQ(Input::ScreenSize(), glm::vec2(720, 1280));
    Picture big = Frame();
    ASSERT_EQ(big.w, 720);
    ASSERT_EQ(big.h, 1280);
    EXPECT_NEAR(FindObjectOfType<engine::Canvas>()->CurrentScale(), 720.0f / 1080.0f, 1e-4f);
    // The button keeps its place on the reference screen: centre at (360, 1280 / 2 + 554 × 2 / 3).
    glm::vec3 button = big.Mean({360 - 100, 640 + 554 * 2.0f / 3.0f});
    EXPECT_GT(button.g, button.r + 0.3f);
}

// Each tier compiles its own lighting (shadow taps and highlights left out of the program, not
// skipped by a branch): every tier must link and draw the lit scene, the shadowed tiers with their
// shadows and the lowest without, and the picture must come back when the tier returns to high.
TEST_F(WindowFixture, EveryQualityTierCompilesItsLightingAndDrawsTheLitScene) {
    demo::Scene s = demo::Build(app);
    s.burst->Stop(true, true);  // the pictures are compared across many frames
    for (int i = 0; i < 4; ++i) app.Frame();
    LogCapture log;
    const glm::vec4 all(0, 0, 540, 960);
    auto magenta = [](glm::vec3 c) { return c.r > 0.9f && c.g < 0.1f && c.b > 0.9f; };
    std::vector<Picture> pictures;
    // A tier's new lighting is linked over the next frames, a program a frame: the picture
    // judged is the one after the last link.
    auto settled = [&] {
        Picture p = Frame();
        for (int i = 0; i < 40 && renderer->Stats().programLinks > 0; ++i) p = Frame();
        EXPECT_EQ(renderer->Stats().programLinks, 0);
        return p;
    };
    for (const QualityTier& tier : QualityLadder::Tiers()) {
        QualityLadder q(renderer);
        q.Fix(QualityLadder::Find(tier.name));
        Picture p = settled();
        EXPECT_EQ(p.Count(all, magenta), 0) << tier.name << ": a program fell back to the error look";
        EXPECT_EQ(renderer->Stats().shadowDrawCalls > 0, tier.shadowMapSize > 0) << tier.name;
        EXPECT_GT(Luma(p.Mean({270, 300}, 20)), 0.15f) << tier.name << ": the ground is lit";
        pictures.push_back(std::move(p));
    }
    EXPECT_FALSE(log.Contains("does not compile", LogLevel::Error));
    // The shadows behind the props are there at high and gone at lowest: the ground lights up.
    const Picture& high = pictures.front();
    EXPECT_GT(pictures.back().Count(all, [&, i = 0](glm::vec3 c) mutable {
        glm::vec3 d = high.At(i % 540, i / 540);
        ++i;
        return Luma(c) - Luma(d) > 0.08f;
    }), 1500);
    QualityLadder back(renderer);
    back.Fix(QualityLadder::Find("high"));
    EXPECT_LT(Frame().Difference(high, all), 0.01f) << "back at high the programs are the ones it had";
    EXPECT_EQ(renderer->Stats().programLinks, 0) << "a tier seen before links nothing again";
    RenderSettings::SetDecorationDensity(1.0f);
    ParticleSystem::SetCountScale(1.0f);
}

// A tier with new lighting links its programs a few a frame, never all in one frame (a software GL
// stalls for a tenth of a second or more on that), and draws nothing with the error look meanwhile.
TEST_F(WindowFixture, ATierChangeLinksAtMostOneProgramAFrame) {
    demo::Build(app);
    for (int i = 0; i < 4; ++i) app.Frame();
    ASSERT_EQ(renderer->Stats().programLinks, 0);
    const glm::vec4 all(0, 0, 540, 960);
    auto magenta = [](glm::vec3 c) { return c.r > 0.9f && c.g < 0.1f && c.b > 0.9f; };
    QualityLadder q(renderer);
    q.Fix(QualityLadder::Find("lowest"));
    int frames = 0, links = 0;
    for (; frames < 40; ++frames) {
        Picture p = Frame();
        EXPECT_LE(renderer->Stats().programLinks, 1) << "frame " << frames;
        EXPECT_EQ(p.Count(all, magenta), 0) << "frame " << frames;
        links += renderer->Stats().programLinks;
        if (frames > 0 && renderer->Stats().programLinks == 0) break;
    }
    EXPECT_GE(links, 3) << "the lit shaders, the sky and the character look each need the new lighting";
    EXPECT_LT(frames, 40);
    q.Fix(QualityLadder::Find("high"));
    Frame();
    EXPECT_EQ(renderer->Stats().programLinks, 0);
    RenderSettings::SetDecorationDensity(1.0f);
    ParticleSystem::SetCountScale(1.0f);
}

// Coarse meshes draw the curved props and limbs with far fewer triangles and nearly the same
// picture; the same draws are made, and the shadows are cast by the coarse shapes too.
TEST_F(WindowFixture, CoarseMeshesDrawFewerTrianglesForNearlyTheSamePicture) {
    demo::Scene s = demo::Build(app);
    s.burst->Stop(true, true);
    for (int i = 0; i < 4; ++i) app.Frame();
    const glm::vec4 all(0, 0, 540, 960);
    Picture fine = Frame();
    const RenderStats fineStats = renderer->Stats();
    renderer->SetCoarseMeshes(true);
    Picture coarse = Frame();
    const RenderStats coarseStats = renderer->Stats();
    renderer->SetCoarseMeshes(false);
    EXPECT_EQ(coarseStats.drawCalls, fineStats.drawCalls);
    EXPECT_EQ(coarseStats.shadowDrawCalls, fineStats.shadowDrawCalls);
    EXPECT_LT(coarseStats.triangles * 10, fineStats.triangles * 6) << fineStats.triangles << " -> " << coarseStats.triangles;
    EXPECT_LT(coarse.Difference(fine, all), 0.02f);
    EXPECT_GT(coarse.Difference(fine, all), 0.0f) << "the coarse shapes were drawn";
    EXPECT_LT(Frame().Difference(fine, all), 1e-4f) << "back to the fine meshes";
}

// Drawing straight into the window gives the same picture as drawing into the frame target and
// copying it over, at full and at reduced render scale; a screenshot asked for before the frame
// is read before it is presented.
TEST_F(WindowFixture, AFrameDrawnStraightIntoTheWindowIsTheSamePicture) {
    demo::Scene s = demo::Build(app);
    s.burst->Stop(true, true);
    for (int i = 0; i < 4; ++i) app.Frame();
    const glm::vec4 all(0, 0, 540, 960);
    for (float scale : {1.0f, 0.6f, 0.5f}) {
        renderer->SetRenderScale(scale);
        renderer->SetDrawToWindow(false);
        Picture viaTarget = Frame();
        renderer->SetDrawToWindow(true);
        const std::string path = ::testing::TempDir() + "/render_direct_test.png";
        std::filesystem::remove(path);
        renderer->RequestScreenshot(path);
        app.Frame();
        ASSERT_TRUE(renderer->LastScreenshotOk());
        auto png = Texture::LoadFile(path);
        ASSERT_TRUE(png);
        ASSERT_EQ(png->Width(), 540);
        Picture direct;
        direct.w = png->Width();
        direct.h = png->Height();
        for (int y = 0; y < direct.h; ++y)
            for (int x = 0; x < direct.w; ++x) {
                const glm::vec4 c = png->GetPixel(x, y);
                for (int k = 0; k < 4; ++k) direct.px.push_back(uint8_t(std::lround(c[k] * 255.0f)));
            }
        EXPECT_LT(viaTarget.Difference(direct, all), 0.01f) << "at render scale " << scale;
        EXPECT_GT(Luma(direct.Mean({185, 760})), 0.2f) << "the UI is drawn over the scene";
    }
    renderer->SetDrawToWindow(false);
    renderer->SetRenderScale(1.0f);
}

// At half size the scene is stretched by repeating each pixel over two by two (no filtering to pay
// for over the whole window); at other shares it is filtered, so edges get in-between shades.
TEST_F(WindowFixture, AHalfSizeSceneIsStretchedByRepeatingPixels) {
    demo::Scene s = demo::Build(app);
    s.burst->Stop(true, true);
    for (int i = 0; i < 4; ++i) app.Frame();
    // Share of the 2x2 blocks of the 3D part above the panel whose four pixels are the same.
    auto doubledShare = [&](float scale) {
        renderer->SetRenderScale(scale);
        Picture p = Frame();
        int same = 0, blocks = 0;
        for (int y = 0; y + 1 < 400; y += 2)
            for (int x = 0; x + 1 < 540; x += 2, ++blocks) {
                const glm::vec3 c = p.At(x, y);
                same += c == p.At(x + 1, y) && c == p.At(x, y + 1) && c == p.At(x + 1, y + 1);
            }
        return double(same) / double(blocks);
    };
    EXPECT_EQ(doubledShare(0.5f), 1.0);
    EXPECT_LT(doubledShare(0.6f), 0.9);
    renderer->SetRenderScale(1.0f);
}

// A queued instanced draw that says where its copies are is skipped by cameras that cannot see
// it, and drawn by those that can.
TEST_F(WindowFixture, AnInstancedDrawWithItsBoxOutOfViewIsSkipped) {
    demo::Scene s = demo::Build(app);
    for (int i = 0; i < 4; ++i) app.Frame();
    auto mesh = MeshPrimitives::Cone(5);
    auto material = std::make_shared<Material>("Standard");
    std::vector<glm::mat4> blades;
    for (int i = 0; i < 50; ++i) blades.push_back(glm::translate(glm::mat4(1), glm::vec3(0.1f * float(i), 0, 2.0f)));
    auto drawCalls = [&](const glm::vec3& offset) {
        std::vector<glm::mat4> moved = blades;
        for (auto& m : moved) m = glm::translate(glm::mat4(1), offset) * m;
        Bounds box = mesh->GetBounds().Transformed(moved.front());
        for (auto& m : moved) box.Encapsulate(mesh->GetBounds().Transformed(m));
        Graphics::DrawMeshInstanced(mesh, 0, material, moved.data(), moved.size(), box, false);
        app.Frame();
        return renderer->Stats().drawCalls;
    };
    app.Frame();
    const int none = renderer->Stats().drawCalls;
    EXPECT_EQ(drawCalls({0, 0, 0}), none + 1);
    EXPECT_EQ(drawCalls({0, 0, -40}), none) << "behind the camera";
    EXPECT_EQ(drawCalls({200, 0, 0}), none) << "far to the side";
    (void)s;
}

// A renderer faded below full opacity lets what is behind it show through by about as much as it
// gave up, and is drawn solid again at 1.
TEST_F(WindowFixture, AFadedRendererShowsWhatIsBehindIt) {
    SceneObject* camObj = app.CreateObject("Camera");
    Camera* cam = camObj->AddComponent<Camera>();
    cam->ClearFlags = CameraClearFlags::SolidColor;
    cam->BackgroundColor = glm::vec4(0, 0, 0, 1);
    auto box = [&](const char* name, glm::vec3 at, glm::vec4 colour) {
        SceneObject* o = app.CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetLocalScale(glm::vec3(2.0f));
        o->AddComponent<MeshFilter>()->Mesh = MeshPrimitives::Box();
        auto m = std::make_shared<Material>("Unlit");
        m->SetColor(colour);
        MeshRenderer* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(m);
        return r;
    };
    box("Behind", glm::vec3(0, 0, 8), glm::vec4(1, 0, 0, 1));
    MeshRenderer* front = box("Front", glm::vec3(0, 0, 4), glm::vec4(0, 0, 1, 1));
    const glm::vec2 centre(270, 480);
    struct Case {
        float opacity;
        float blue;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.3f, 0.3f}, Case{0.0f, 0.0f}, Case{1.0f, 1.0f}}) {
        front->Opacity = c.opacity;
        const glm::vec3 seen = Frame().Mean(centre);
        EXPECT_NEAR(seen.b, c.blue, 0.05f) << "opacity " << c.opacity;
        EXPECT_NEAR(seen.r, 1.0f - c.blue, 0.05f) << "opacity " << c.opacity;
    }
}

TEST(Headless, RendererWithoutAContextDrawsNothingAndScreenshotsFailQuietly) {
    App app;
    auto* r = Renderer::Ensure();
    demo::Build(app);
    r->RequestScreenshot(::testing::TempDir() + "/never.png");
    app.Frame();
    EXPECT_FALSE(r->HasContext());
    EXPECT_EQ(r->Stats().drawCalls, 0);
    std::vector<uint8_t> px;
    int w, h;
    EXPECT_FALSE(r->ReadPixels(px, w, h));
    // Visibility still follows the camera, so gameplay that asks works the same.
    EXPECT_TRUE(FindObjectOfType<MeshRenderer>()->IsVisible());
}

// UI triangles whose corners are all fully transparent change no pixel, so they are not sent to
// the GL at all (a software rasteriser would blend every pixel they cover); a triangle with any
// corner showing is drawn whole, and the picture is the same either way.
TEST_F(WindowFixture, FullyTransparentUiTrianglesAreNotDrawn) {
    SceneObject* camObj = app.CreateObject("Camera");
    Camera* cam = camObj->AddComponent<Camera>();
    cam->ClearFlags = CameraClearFlags::SolidColor;
    cam->BackgroundColor = glm::vec4(0.2f, 0.4f, 0.6f, 1);
    // Per corner alpha of a screen-sized quad (two triangles), drawn as the only UI.
    std::array<float, 6> alphas{};
    renderer->SetOverlayCallback([&](IUiPainter& p) {
        const glm::vec2 a(0, 0), b(540, 0), c(540, 960), d(0, 960);
        UiVertex v[6] = {{a, {0, 0}, {1, 0, 0, alphas[0]}}, {b, {0, 0}, {1, 0, 0, alphas[1]}}, {c, {0, 0}, {1, 0, 0, alphas[2]}},
                         {a, {0, 0}, {1, 0, 0, alphas[3]}}, {c, {0, 0}, {1, 0, 0, alphas[4]}}, {d, {0, 0}, {1, 0, 0, alphas[5]}}};
        p.DrawTriangles(v, 6, nullptr, glm::vec4(0, 0, -1, -1));
    });
    const glm::vec4 all(0, 0, 540, 960);
    alphas = {};
    Picture invisible = Frame();
    EXPECT_EQ(renderer->Stats().uiDrawCalls, 0);
    renderer->SetOverlayCallback({});
    Picture bare = Frame();
    EXPECT_EQ(invisible.Difference(bare, all), 0.0f) << "leaving the invisible quad out changed the picture";

    renderer->SetOverlayCallback([&](IUiPainter& p) {
        const glm::vec2 a(0, 0), b(540, 0), c(540, 960), d(0, 960);
        UiVertex v[6] = {{a, {0, 0}, {1, 0, 0, alphas[0]}}, {b, {0, 0}, {1, 0, 0, alphas[1]}}, {c, {0, 0}, {1, 0, 0, alphas[2]}},
                         {a, {0, 0}, {1, 0, 0, alphas[3]}}, {c, {0, 0}, {1, 0, 0, alphas[4]}}, {d, {0, 0}, {1, 0, 0, alphas[5]}}};
        p.DrawTriangles(v, 6, nullptr, glm::vec4(0, 0, -1, -1));
    });
    alphas = {0, 0, 1, 0, 0, 0};  // one corner of the first triangle shows, none of the second
    Picture oneCorner = Frame();
    EXPECT_EQ(renderer->Stats().uiDrawCalls, 1);
    // Near the visible corner (top right) the red shows; the other triangle (top left) is untouched.
    EXPECT_GT(oneCorner.Mean({530, 880}).r, 0.8f);
    EXPECT_LT(oneCorner.Difference(bare, glm::vec4(0, 600, 100, 300)), 0.01f);
    alphas = {1, 1, 1, 1, 1, 1};
    EXPECT_GT(Frame().Mean({270, 480}).r, 0.95f);
    renderer->SetOverlayCallback({});
}

// The sky is drawn after the solid scenery, into the pixels nothing solid covers: solid things
// stay in front of it, see-through ones still blend over it, and a solid-band look that writes no
// depth is not painted over.
TEST_F(WindowFixture, TheSkyShowsOnlyWhereNothingSolidIsAndSeeThroughThingsBlendOverIt) {
    SceneObject* camObj = app.CreateObject("Camera");
    Camera* cam = camObj->AddComponent<Camera>();
    cam->ClearFlags = CameraClearFlags::Skybox;
    cam->BackgroundColor = glm::vec4(0, 0, 0, 1);
    auto sky = std::make_shared<Material>("Sky");
    const glm::vec4 horizon(0.9f, 0.6f, 0.2f, 1), overhead(0.1f, 0.2f, 0.9f, 1);
    sky->SetColor("_Color1", horizon);
    sky->SetColor("_Color2", overhead);
    RenderSettings::SetSkybox(sky);
    // Quads (one layer, facing the camera either way as these looks do not cull).
    auto box = [&](const char* name, glm::vec3 at, const char* shader, glm::vec4 colour) {
        SceneObject* o = app.CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<MeshFilter>()->Mesh = MeshPrimitives::Quad();
        auto m = std::make_shared<Material>(shader);
        m->SetColor(colour);
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return m;
    };
    box("Solid", glm::vec3(0, -1.5f, 6), "Unlit", glm::vec4(0, 1, 0, 1));
    box("SeeThrough", glm::vec3(0, 1.5f, 6), "Sprite", glm::vec4(1, 1, 1, 0.5f));
    box("NoDepth", glm::vec3(2.0f, 1.5f, 6), "Particle", glm::vec4(1, 0, 1, 1));
    auto screen = [&](glm::vec3 p) { return glm::vec2(cam->WorldToScreenPoint(p)); };

    Picture p = Frame();
    EXPECT_GT(p.Mean(screen({0, -1.5f, 6})).g, 0.95f) << "the solid box is in front of the sky";
    EXPECT_LT(glm::length(p.Mean({20, 200}) - glm::vec3(horizon)), 0.02f) << "below the horizon the sky is its horizon colour";
    const glm::vec3 top = p.Mean({20, 950});
    EXPECT_GT(top.b, top.r) << "overhead it turns to the upper colour";
    const glm::vec3 behind = p.Mean({20, screen({0, 1.5f, 6}).y});
    EXPECT_LT(glm::length(p.Mean(screen({0, 1.5f, 6})) - (glm::vec3(0.5f) + 0.5f * behind)), 0.05f)
        << "the see-through box blends over the sky behind it";
    // Moved into the solid band, a look that writes no depth keeps the sky first, under it.
    auto noDepth = box("NoDepthSolidBand", glm::vec3(-2.0f, 1.5f, 6), "Particle", glm::vec4(1, 0, 1, 1));
    noDepth->SetRenderQueue(2000);
    p = Frame();
    const glm::vec3 magenta = p.Mean(screen({-2.0f, 1.5f, 6}));
    EXPECT_GT(magenta.r, 0.95f);
    EXPECT_LT(magenta.g, 0.05f);
    EXPECT_GT(p.Mean(screen({0, -1.5f, 6})).g, 0.95f);
    RenderSettings::SetSkybox(nullptr);
}

// Materials whose textures are all plain white are drawn by programs that sample none; the
// picture is the same as sampling white, and a material with a real texture (or one given a
// texture later) still shows it.
TEST_F(WindowFixture, PlainAndTexturedMaterialsBothLookRight) {
    SceneObject* camObj = app.CreateObject("Camera");
    Camera* cam = camObj->AddComponent<Camera>();
    cam->ClearFlags = CameraClearFlags::SolidColor;
    cam->BackgroundColor = glm::vec4(0, 0, 0, 1);
    auto quad = [&](glm::vec3 at, std::shared_ptr<Material> m) {
        SceneObject* o = app.CreateObject("Quad");
        o->GetTransform().SetPosition(at);
        o->AddComponent<MeshFilter>()->Mesh = MeshPrimitives::Quad();
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return glm::vec2(cam->WorldToScreenPoint(at));
    };
    auto unlit = [](glm::vec4 colour, std::shared_ptr<Texture> t) {
        auto m = std::make_shared<Material>("Unlit");
        m->SetColor(colour);
        if (t) m->SetMainTexture(std::move(t));
        return m;
    };
    auto red = std::make_shared<Texture>(2, 2, glm::vec4(1, 0, 0, 1));
    auto green = std::make_shared<Texture>(2, 2, glm::vec4(0, 1, 0, 1));
    const glm::vec4 tint(0.5f, 0.7f, 0.9f, 1);
    auto later = unlit(tint, nullptr);
    struct Case {
        const char* what;
        glm::vec2 at;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {"no texture", quad({-1.5f, 1.2f, 6}, unlit(tint, nullptr)), glm::vec3(tint)},
        {"the shared white texture", quad({0, 1.2f, 6}, unlit(tint, Texture::White())), glm::vec3(tint)},
        {"a red texture", quad({1.5f, 1.2f, 6}, unlit(glm::vec4(1), red)), glm::vec3(1, 0, 0)},
        {"a white texture of its own", quad({-1.5f, -1.2f, 6}, unlit(tint, std::make_shared<Texture>(2, 2))), glm::vec3(tint)},
        {"given a texture later", quad({0, -1.2f, 6}, later), glm::vec3(tint)},
    };
    auto character = std::make_shared<Material>("Character");
    character->SetTexture("_SecondTex", green);
    character->SetColor("_SecondColor", glm::vec4(1));
    character->SetFloat("_Blend", 1.0f);
    const glm::vec2 characterAt = quad({1.5f, -1.2f, 6}, character);

    Picture p = Frame();
    for (const Case& c : cases) EXPECT_LT(glm::length(p.Mean(c.at) - c.expected), 0.01f) << c.what;
    const glm::vec3 blended = p.Mean(characterAt);
    EXPECT_GT(blended.g, 0.2f) << "the second texture shows";
    EXPECT_LT(blended.r, 0.05f);
    EXPECT_LT(blended.b, 0.05f);
    later->SetMainTexture(red);
    p = Frame();
    EXPECT_LT(glm::length(p.Mean(cases[4].at) - glm::vec3(0.5f, 0, 0)), 0.01f) << "the texture given later is sampled";
    EXPECT_LT(glm::length(p.Mean(cases[0].at) - glm::vec3(tint)), 0.01f);
}

// Fog is compiled into the programs only while the scene has it: a far quad takes the fog's
// colour with fog on, and its own with fog off, frame after frame either way.
TEST_F(WindowFixture, FarThingsTakeTheFogColourOnlyWhileTheSceneHasFog) {
    SceneObject* camObj = app.CreateObject("Camera");
    Camera* cam = camObj->AddComponent<Camera>();
    cam->ClearFlags = CameraClearFlags::SolidColor;
    cam->BackgroundColor = glm::vec4(0, 0, 0, 1);
    SceneObject* o = app.CreateObject("FarQuad");
    o->GetTransform().SetPosition(glm::vec3(0, 0, 20));
    o->GetTransform().SetLocalScale(glm::vec3(10.0f));
    o->AddComponent<MeshFilter>()->Mesh = MeshPrimitives::Quad();
    auto m = std::make_shared<Material>("Unlit");
    m->SetColor(glm::vec4(1, 0, 0, 1));
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    const glm::vec2 at(cam->WorldToScreenPoint(glm::vec3(0, 0, 20)));
    const glm::vec3 fog(0.2f, 0.6f, 0.9f);
    RenderSettings::SetFogColor(glm::vec4(fog, 1));
    RenderSettings::SetFogDistances(1.0f, 5.0f);
    for (bool on : {false, true, false, true}) {
        RenderSettings::SetFog(on);
        Frame();  // a new variant links within a frame or two
        const glm::vec3 seen = Frame().Mean(at);
        EXPECT_LT(glm::length(seen - (on ? fog : glm::vec3(1, 0, 0))), 0.02f) << (on ? "fog on" : "fog off");
    }
    RenderSettings::Reset();
}
