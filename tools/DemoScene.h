// A small level-like scene that shows every part of the renderer at once: lit primitives casting
// shadows on a floor, a two-sided striped tape strip, a particle burst, a 3D text and a UI panel
// with a title and a button. Used by the screenshot tool and by the renderer's picture test.
#pragma once
#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

namespace demo {

// Makes a new material on every call, so recolouring one prop leaves the others alone unless the
// caller passes the same pointer to several of them.
inline std::shared_ptr<engine::Material> Lit(const std::string& shader, glm::vec4 color) {
    auto m = std::make_shared<engine::Material>(shader);
    m->SetColor(color);
    return m;
}

// The mesh name serves twice: "box" names the object and loads builtin:mesh/box. The object is
// created without a parent, so the local scale and angles are also its world ones. The returned
// renderer belongs to the scene object, not to the caller.
inline engine::MeshRenderer* Prop(engine::App& app, const char* mesh, glm::vec3 pos, glm::vec3 scale, std::shared_ptr<engine::Material> mat,
                                  glm::vec3 euler = glm::vec3(0)) {
    engine::SceneObject* o = app.CreateObject(mesh);
    o->GetTransform().SetPosition(pos);
    o->GetTransform().SetLocalScale(scale);
    o->GetTransform().SetLocalEulerAngles(euler);
    o->AddComponent<engine::MeshFilter>()->Mesh = engine::Assets::Load<engine::Mesh>(std::string("builtin:mesh/") + mesh);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(std::move(mat));
    return r;
}

// A strip of tape of cols × rows nodes, waving so both faces show.
inline engine::MeshRenderer* TapeStrip(engine::App& app, glm::vec3 pos, int cols = 30, int rows = 4) {
    // Both cols and rows must be at least 2, because the twist and the UVs divide by cols - 1 and
    // rows - 1.
    engine::SceneObject* o = app.CreateObject("Tape");
    o->GetTransform().SetPosition(pos);
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> tri;
    const float step = 0.12f;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // The wave advances 0.22 radians per column. Over the default 30 columns that is 29 *
            // 0.22 = 6.38, about one full period.
            float a = x * 0.22f;
            // Twists half a turn along its length so the back face comes round.
            float twist = float(x) / (cols - 1) * 3.14159f;
            // Distance from the strip's centre line. Four rows give -0.18, -0.06, 0.06 and 0.18,
            // so the twist turns the strip about its middle and not about an edge.
            float across = (y - (rows - 1) * 0.5f) * step;
            // At the first column the width lies along y, halfway along it lies along z, and at
            // the last column cos is -1, so the rows have changed places. With 30 columns the
            // strip is 29 * 0.12 = 3.48 units long.
            v.push_back({x * step, std::sin(a) * 0.25f + across * std::cos(twist), across * std::sin(twist)});
            uv.push_back({float(x) / (cols - 1), float(y) / (rows - 1)});
        }
    for (int y = 0; y + 1 < rows; ++y)
        for (int x = 0; x + 1 < cols; ++x) {
            // Index of the cell's first corner: d + 1 is the next column and d + cols the next
            // row. With 30 columns the first cell gives 0, 30, 1 and 1, 30, 31. Both triangles
            // wind the same way, which the one-sided materials below depend on.
            uint32_t d = y * cols + x;
            tri.insert(tri.end(), {d, d + cols, d + 1, d + 1, d + cols, d + cols + 1});
        }
    mesh->SetVertices(v);
    mesh->SetUVs(uv);
    mesh->SetTriangles(tri, 0, true);
    // Normals are worked out from the triangles, and tangents need normals and UVs, so both calls
    // come after the data is set.
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    o->AddComponent<engine::MeshFilter>()->Mesh = mesh;
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetShadowCasting(false);
    auto back = Lit("Tape", glm::vec4(0.95f, 0.85f, 0.2f, 1));
    back->SetFloat("_Cull", 1);  // shows only the back faces
    // The lower queue number puts the back faces before the front ones, which use 3202.
    back->SetRenderQueue(3002);
    auto front = Lit("Tape", glm::vec4(1));
    front->SetMainTexture(engine::Assets::Load<engine::Texture>("builtin:texture/stripes?c1=e8303a&c2=ffffff&n=1&angle=0"));
    // One repeat for every three columns, so 30 columns show the stripes ten times along the strip
    // and once across it.
    front->SetMainTextureScale({float(cols) / 3.0f, 1});
    front->SetFloat("_Cull", 2);
    front->SetRenderQueue(3202);
    // Both materials belong to the same mesh. Their opposite cull settings give each side its own
    // look without a second set of triangles.
    r->SetMaterials({back, front});
    return r;
}

// Pointers to the parts a caller may want to adjust or inspect. The app's objects own them, so
// they must not be deleted or used after the app is gone.
struct Scene {
    engine::Camera* camera = nullptr;
    engine::Light* light = nullptr;
    engine::ParticleSystem* burst = nullptr;
    engine::MeshRenderer* tape = nullptr;
    engine::MeshRenderer* box = nullptr;
    engine::Canvas* panel = nullptr;
};

// The level panel, built with the UI toolkit as a screen would be: a rounded card with the level
// title "第 1 关" and a start button, on an overlay canvas laid out for the 1080 × 1920 reference
// screen (at 540 × 960 every unit is half a pixel).
inline engine::Canvas* BuildPanel(engine::App& app) {
    (void)app;
    // Called before the first canvas is created, and it also gives the overlay callback in Build a
    // system to draw.
    engine::UiSystem::Ensure();
    engine::Canvas* canvas = engine::ui::CreateCanvas("LevelPanel");
    engine::Image* card = engine::ui::CreateImage("Card", &canvas->GetTransform(), {800, 400}, {0.1f, 0.12f, 0.2f, 0.8f});
    card->Shape = engine::ImageShape::RoundedRect;
    card->CornerRadius = 48;
    card->GetRectTransform()->SetAnchoredPosition({0, 640});
    // The size of zero is only a placeholder, since Stretch and the offsets below decide the final
    // size.
    engine::Image* inner = engine::ui::CreateImage("Inner", &card->GetTransform(), {0, 0}, {0.16f, 0.2f, 0.33f, 0.85f});
    inner->Shape = engine::ImageShape::RoundedRect;
    // The card's radius of 48 less the 8 unit inset, which keeps the border equally wide around
    // the corners.
    inner->CornerRadius = 40;
    // Decoration only, so it should not catch pointer hits.
    inner->RaycastTarget = false;
    inner->GetRectTransform()->Stretch();
    // Insets the panel by 8 units on each side, giving 784 by 384 inside the 800 by 400 card.
    // Stretch comes first because the offsets are measured from the stretched edges.
    inner->GetRectTransform()->SetOffsetMin({8, 8});
    inner->GetRectTransform()->SetOffsetMax({-8, -8});
    engine::Text* title = engine::ui::CreateText("Title", &card->GetTransform(), "第 1 关", 112, {800, 160});
    title->Color = {1, 0.9f, 0.3f, 1};
    title->GetRectTransform()->SetAnchoredPosition({0, 90});
    engine::Button* start = engine::ui::CreateButton("Start", &card->GetTransform(), "开始游戏", {400, 128}, {0.2f, 0.75f, 0.35f, 1});
    // With centred pivots the button covers -150 to -22 and the title 10 to 170, which leaves a
    // gap of 32 units between them.
    start->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, -86});
    if (auto* label = start->GetComponentInChildren<engine::Text>()) {
        label->Color = glm::vec4(1);
        label->FontSize = 68;
    }
    return canvas;
}

inline Scene Build(engine::App& app) {
    Scene s;
    // Render settings are shared, so they are reset first to keep values from an earlier scene out
    // of the picture.
    engine::RenderSettings::Reset();
    engine::SceneObject* cam = app.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 5.2f, -6.0f});
    // The position has to be set first, since the direction is taken from it. The view drops 5
    // units over 8.4, about 31 degrees downwards.
    cam->GetTransform().LookAt({0, 0.2f, 2.4f});
    s.camera = cam->AddComponent<engine::Camera>();
    s.camera->FieldOfView = 55;

    engine::SceneObject* sun = app.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({50, -35, 0});
    s.light = sun->AddComponent<engine::Light>();
    s.light->Intensity = 1.1f;

    auto floorMat = Lit("Standard", glm::vec4(0.62f, 0.78f, 0.5f, 1));
    floorMat->SetMainTexture(engine::Assets::Load<engine::Texture>("builtin:texture/checks?c1=ffffff&c2=d8e6d0&n=8"));
    floorMat->SetMainTextureScale({4, 4});
    Prop(app, "plane", {0, 0, 2}, glm::vec3(2), floorMat);
    // The height is half the scale, so a mesh one unit high and centred on its origin stands on
    // the floor at y 0. The sphere and the cone follow the same rule.
    s.box = Prop(app, "box", {-2.2f, 0.6f, 1.5f}, glm::vec3(1.2f), Lit("Standard", glm::vec4(0.9f, 0.45f, 0.2f, 1)), {0, 25, 0});
    Prop(app, "sphere", {2.1f, 0.7f, 1.2f}, glm::vec3(1.4f), Lit("Standard", glm::vec4(0.3f, 0.55f, 0.95f, 1)));
    // An enemy of capsules and a box body, in the character look, angry.
    auto enemy = Lit("Character", glm::vec4(0.95f, 0.8f, 0.65f, 1));
    // The four enemy parts share this one material, so a change to it shows on the whole figure.
    enemy->SetFloat("_Blend", 0.6f);
    Prop(app, "capsule", {0.1f, 1.25f, 3.2f}, glm::vec3(0.7f, 0.55f, 0.5f), enemy);
    Prop(app, "sphere", {0.1f, 2.25f, 3.2f}, glm::vec3(0.6f), enemy);
    Prop(app, "capsule", {-0.45f, 0.35f, 3.2f}, glm::vec3(0.25f, 0.3f, 0.25f), enemy);
    Prop(app, "capsule", {0.65f, 0.35f, 3.2f}, glm::vec3(0.25f, 0.3f, 0.25f), enemy);
    Prop(app, "cylinder", {3.2f, 0.8f, 4.2f}, glm::vec3(0.6f, 0.8f, 0.6f), Lit("Standard", glm::vec4(0.85f, 0.85f, 0.9f, 1)));
    Prop(app, "cone", {-3.2f, 0.75f, 4.5f}, glm::vec3(1.2f, 1.5f, 1.2f), Lit("Standard", glm::vec4(0.95f, 0.8f, 0.2f, 1)));
    Prop(app, "torus", {-1.0f, 0.2f, 0.0f}, glm::vec3(1.0f), Lit("Standard", glm::vec4(0.8f, 0.3f, 0.7f, 1)));

    // The strip runs 3.48 units along +x from here, from -1.7 to 1.78, which places it about
    // evenly around x 0.
    s.tape = TapeStrip(app, {-1.7f, 1.9f, 0.6f});

    engine::SceneObject* fx = app.CreateObject("Burst");
    fx->GetTransform().SetPosition({1.6f, 2.4f, 0.5f});
    s.burst = fx->AddComponent<engine::ParticleSystem>();
    // Playback is started by hand below, once all the settings are in place.
    s.burst->PlayOnAwake = false;
    s.burst->Shape = engine::ParticleShape::Sphere;
    s.burst->ShapeRadius = 0.1f;
    s.burst->StartSpeed = {1.5f, 4.0f};
    s.burst->StartSize = {0.12f, 0.3f};
    s.burst->StartLifetime = {1.0f, 1.6f};
    s.burst->StartColor = {1, 0.95f, 0.3f, 1};
    s.burst->StartColor2 = {1, 0.3f, 0.1f, 1};
    s.burst->GravityModifier = 0.3f;
    // No steady stream: the particles come from the burst at time 0. The longest lives 1.6 s, so a
    // picture should be taken before that.
    s.burst->RateOverTime = 0;
    s.burst->Bursts = {{0.0f, 120, 120}};
    s.burst->ColorOverLifetimeEnd = {1, 1, 1, 0.2f};
    s.burst->Additive = true;
    s.burst->Play();

    engine::SceneObject* txt = app.CreateObject("KillText");
    txt->GetTransform().SetPosition({1.2f, 0.9f, -1.0f});
    auto* tm = txt->AddComponent<engine::TextMesh>();
    tm->Text = "+25";
    tm->CharacterSize = 0.12f;
    tm->Color = {1, 0.95f, 0.2f, 1};

    s.panel = BuildPanel(app);
    // An app without a renderer still gets the complete scene, just without the overlay drawing.
    // The callback captures nothing and looks up the current UI system on each call, so it holds
    // no pointer that could go stale.
    if (auto* r = app.GetSubsystem<engine::Renderer>())
        r->SetOverlayCallback([](engine::IUiPainter& p) {
            if (auto* ui = engine::UiSystem::Current()) ui->Draw(p);
        });
    return s;
}

}  // namespace demo
