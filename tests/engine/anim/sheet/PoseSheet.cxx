// Renders the shipped enemy body in a grid of idle poses, mid-run, attacking and breaking free,
// and writes the picture to a PNG, so a person can judge the clips at a glance:
//   anim_pose_sheet [out.png] [cast]
// "cast" draws the player, the boss and the victim instead.
// Run from the source tree (it reads content/). Works without a display (SDL's offscreen driver).
// The templates carry the game's own components; only the body below "View" is used here,
// with the parts this tool does not know left out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"

using namespace engine;
using nlohmann::json;

namespace {

// The object named `name` somewhere in a template document's object list.
const json* FindObject(const json& objects, const std::string& name) {
    for (const json& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (const json* f = FindObject(o["children"], name)) return f;
    }
    return nullptr;
}

// Drops components of types this tool does not link, and references to objects outside the body.
void Strip(json& o) {
    if (o.contains("components")) {
        json kept = json::array();
        for (json& c : o["components"])
            if (TypeRegistry::Get().Find(c.value("type", ""))) kept.push_back(c);
        o["components"] = kept;
    }
    if (o.contains("children"))
        for (json& ch : o["children"]) Strip(ch);
}

struct Cell {
    const char* label;
    int idle;            // -1: not an idle
    const char* state;   // played directly when not an idle
    float time;          // seconds into the clip
    const char* character = "Enemy";  // templates/characters/<name>.json
    const char* look = "";            // "angry", "flash", "shock" or "dead": the material and layer looks
};

// The body below "View" of a character template, as a template of its own (null when unreadable).
std::shared_ptr<Template> BodyOf(const std::string& character) {
    static std::map<std::string, std::shared_ptr<Template>> made;
    if (auto it = made.find(character); it != made.end()) return it->second;
    const std::string path = "templates/characters/" + character + ".json";
    json doc;
    std::string error;
    if (!SceneLoader::ReadFile(Assets::FullPath(path), doc, error)) {
        std::fprintf(stderr, "anim_pose_sheet: %s\n", error.c_str());
        return made[character] = nullptr;
    }
    const json* view = doc.contains("objects") ? FindObject(doc["objects"], "View") : nullptr;
    if (!view) {
        std::fprintf(stderr, "anim_pose_sheet: %s has no View object\n", path.c_str());
        return made[character] = nullptr;
    }
    json body = *view;
    Strip(body);
    auto tpl = std::make_shared<Template>();
    tpl->document = {{"type", "Template"}, {"objects", json::array({body})}};
    tpl->SetAssetPath("builtin:template/pose-sheet-" + character);
    Assets::Register(tpl->AssetPath(), tpl);
    return made[character] = tpl;
}

// The parameters that hold a state, as the game's components set them.
void Hold(Animator* a, const std::string& st) {
    auto set = [&](const char* name, bool v) {
        if (a->HasParameter(name)) a->SetBool(name, v);
    };
    set("Move", st == "Run");
    set("Attack", st == "Attack");
    set("PowerJump", st == "PowerJumpPrep" || st == "PowerJumpAir");
    set("Dead", st == "Dead");
    if (a->HasParameter("WalkSpeed")) a->SetFloat("WalkSpeed", st == "Walk" ? 0.067f : 0.0f);
    if (a->HasParameter("action")) a->SetInteger("action", st == "Fallen" ? 0 : st == "Plead" ? 1 : -1);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "docs/screenshots/pose-sheet.png";
    AppConfig cfg;
    cfg.headless = false;
    App app(cfg);
    WindowConfig wc;
    wc.width = 1500;
    wc.height = 1000;
    wc.highDpi = false;
    std::string error;
    Window* window = Window::Create(wc, error);
    if (!window) {
        std::fprintf(stderr, "anim_pose_sheet: %s\n", error.c_str());
        return 1;
    }
    auto* renderer = app.GetSubsystem<Renderer>();

    if (!Layers::Load(Assets::FullPath("layers.json"), error)) std::fprintf(stderr, "anim_pose_sheet: %s\n", error.c_str());
    RenderSettings::Reset();
    const Cell enemyCells[] = {
        {"0 HipHopDancing", 0, nullptr, 0.3f},  {"1 LeadJab", 1, nullptr, 0.3f},       {"3 PushUp", 3, nullptr, 0.6f},
        {"4 Sitting", 4, nullptr, 0.5f},        {"5 LookAround", 5, nullptr, 0.6f},    {"7 Rapping", 7, nullptr, 0.2f},
        {"8 JoyfulJump", 8, nullptr, 0.55f},    {"9 Backflip", 9, nullptr, 0.7f},      {"10 Brakedance", 10, nullptr, 0.3f},
        {"11 Twirl", 11, nullptr, 0.4f},        {"12 PlayfulSitting", 12, nullptr, 0.4f}, {"14 RobotDance", 14, nullptr, 0.3f},
        {"15 HighKick", 15, nullptr, 0.55f},    {"16 Threatening", 16, nullptr, 0.3f}, {"19 ChestThump", 19, nullptr, 0.2f},
        {"20 Battlecry", 20, nullptr, 1.0f},    {"17 YellingOut", 17, nullptr, 0.5f},  {"13 HeadHit", 13, nullptr, 0.35f},
        {"Run", -1, "Run", 0.16f},              {"Run", -1, "Run", 0.48f},             {"Attack (hit frame)", -1, "Attack", 0.45f},
        {"BreakFree (tear)", -1, "BreakFree", 0.72f}, {"BreakFree (struggle)", -1, "BreakFree", 0.45f}, {"Hit", -1, "Hit", 0.08f},
        {"2 LeadJab2", 2, nullptr, 0.85f},      {"6 Talking", 6, nullptr, 0.5f},       {"18 Yellin", 18, nullptr, 0.4f},
        {"Run, angry", -1, "Run", 0.3f, "Enemy", "angry"},  {"Run, flash", -1, "Run", 0.1f, "Enemy", "flash"},
        {"Shock layer", 0, nullptr, 0.3f, "Enemy", "shock"}, {"Shock layer", -1, "Run", 0.2f, "Enemy", "shock"},
        {"Killed, grey", -1, "Hit", 0.1f, "Enemy", "dead"},
    };
    // The rest of the cast: "anim_pose_sheet out.png cast".
    const Cell castCells[] = {
        {"Player Idle", -1, "Idle", 0.5f, "Player"},     {"Player Walk", -1, "Walk", 0.1f, "Player"},
        {"Player Walk", -1, "Walk", 0.4f, "Player"},     {"Player KnockBack", -1, "TapeKnockBack", 0.06f, "Player"},
        {"Player Dead", -1, "Dead", 0.5f, "Player"},     {"Player Dead", -1, "Dead", 1.4f, "Player"},
        {"Boss Idle 19", 19, nullptr, 0.2f, "Boss"},     {"Boss Run", -1, "Run", 0.16f, "Boss"},
        {"Boss JumpPrep", -1, "PowerJumpPrep", 0.5f, "Boss"}, {"Boss JumpAir", -1, "PowerJumpAir", 0.2f, "Boss"},
        {"Boss Land", -1, "PowerJumpLand", 0.12f, "Boss"}, {"Boss Attack", -1, "Attack", 0.45f, "Boss"},
        {"Victim Fallen", -1, "Fallen", 0.3f, "Victim"}, {"Victim Plead", -1, "Plead", 0.3f, "Victim"},
        {"Victim GetUp", -1, "GetUp", 0.45f, "Victim"},  {"Victim Thanks", -1, "Thanks", 0.4f, "Victim"},
    };
    const bool cast = argc > 2 && std::string(argv[2]) == "cast";
    const Cell* cells = cast ? castCells : enemyCells;
    const int columns = 8;
    const float dx = 1.9f, dy = 3.1f;
    const int count = cast ? static_cast<int>(std::size(castCells)) : static_cast<int>(std::size(enemyCells));
    const int rows = (count + columns - 1) / columns;

    auto ground = std::make_shared<Material>("Standard");
    ground->SetColor(glm::vec4(0.72f, 0.8f, 0.66f, 1));
    std::vector<Animator*> animators;
    for (int i = 0; i < count; ++i) {
        const int col = i % columns, row = i / columns;
        const glm::vec3 at((col - (columns - 1) * 0.5f) * dx, (rows - 1 - row) * dy, 0.0f);
        SceneObject* tile = app.CreateObject("Tile");
        tile->GetTransform().SetPosition(at + glm::vec3(0, -0.05f, 0));
        tile->GetTransform().SetLocalScale({1.7f, 0.1f, 1.4f});
        tile->AddComponent<MeshFilter>()->Mesh = Assets::Load<Mesh>("builtin:mesh/box");
        tile->AddComponent<MeshRenderer>()->SetSharedMaterial(ground);

        auto tpl = BodyOf(cells[i].character);
        if (!tpl) return 1;
        SceneObject* enemy = Instantiate(tpl, nullptr, at, Math::Euler(0, 180, 0));
        if (!enemy) return 1;
        Animator* a = enemy->GetComponent<Animator>();
        animators.push_back(a);
        if (cells[i].idle >= 0) {
            a->SetInteger("idle", cells[i].idle);
            a->Play("Idle");
        } else {
            Hold(a, cells[i].state);
            a->Play(cells[i].state);
        }
        const std::string look = cells[i].look;
        if (look == "shock") a->SetLayerWeight(a->GetLayerIndex("Additive"), 1.0f);
        a->Evaluate(0.0f);
        // Crowd states start at a random phase; step from wherever this one began to the cell's time.
        const AnimatorStateInfo info = a->GetCurrentStateInfo(0);
        const float begun = info.Loop ? info.NormalizedTime - std::floor(info.NormalizedTime) : 0.0f;
        const float wanted = cells[i].time / info.Length;
        a->Evaluate((wanted - begun + (wanted < begun ? 1.0f : 0.0f)) * info.Length);
        if (auto* rig = enemy->GetComponent<HumanoidRig>(); rig && rig->BodyMaterial()) {
            Material& m = *rig->BodyMaterial();
            if (look == "angry" || look == "flash") m.SetFloat("_Blend", 1.0f);
            if (look == "flash") m.SetColor("_Color2", glm::vec4(1, 1, 1, 0.62f));
            if (look == "dead") m.SetFloat("_GrayScale", 1.0f);
        }

        SceneObject* label = app.CreateObject("Label");
        label->GetTransform().SetPosition(at + glm::vec3(0, -0.32f, -0.75f));
        label->GetTransform().SetRotation(Math::Euler(20, 0, 0));
        auto* text = label->AddComponent<TextMesh>();
        text->Text = cells[i].label;
        text->CharacterSize = 0.05f;
        text->Color = glm::vec4(0.1f, 0.1f, 0.12f, 1);
    }

    SceneObject* cam = app.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    const float middle = (rows - 1) * dy * 0.5f + 0.9f;
    cam->GetTransform().SetPosition({-2.5f, middle + 6.0f, -18.0f});
    cam->GetTransform().LookAt({0, middle, 0});
    auto* camera = cam->AddComponent<Camera>();
    camera->Orthographic = true;
    const float aspect = static_cast<float>(wc.width) / static_cast<float>(wc.height);
    camera->OrthographicSize = std::max(rows * dy * 0.5f, columns * dx * 0.5f / aspect) + 0.5f;
    camera->ClearFlags = CameraClearFlags::SolidColor;
    camera->BackgroundColor = glm::vec4(0.93f, 0.94f, 0.96f, 1);

    SceneObject* sun = app.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({45, 160, 0});
    auto* light = sun->AddComponent<Light>();
    light->Intensity = 1.1f;

    // The animators stand still: only their one evaluation above sets the poses.
    for (Animator* a : animators) a->SetEnabled(false);
    for (int i = 0; i < 4; ++i) {
        if (i == 3) renderer->RequestScreenshot(out);
        app.Frame(1.0f / 60.0f);
    }
    std::printf("%s: %d characters, %d draw calls\n", out.c_str(), count, renderer->Stats().drawCalls);
    return renderer->LastScreenshotOk() ? 0 : 1;
}
