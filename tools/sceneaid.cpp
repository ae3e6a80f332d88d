// sceneaid --bake <file>: builds the nine-slice platforms of a scene or template file and saves
// their tiles into it.
// sceneaid <scene.json> [frames]: loads a scene file headless (content directory "content"), lets
// its physics settle for a few frames, then runs the authoring aids it holds and prints what they
// find: where each finder puts its surface slice, each slice's outline and line with the colliders
// along it, how many points each cutting plane cuts from what entered it, the tiles of each
// nine-slice platform and the triangles of each smoothed mesh.
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/kernel/GameServices.h"
#include "effects/DrawIntersections.h"
#include "effects/MeshSmoother.h"
#include "effects/Slice9Generator.h"
#include "effects/SurfaceSlice.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Collider.h"

namespace {

// The JSON object of `obj` in a document: found by the names from the root down.
nlohmann::json* FindInDocument(nlohmann::json& doc, engine::SceneObject* obj) {
    std::vector<std::string> names;
    for (engine::Transform* t = &obj->GetTransform(); t; t = t->Parent()) names.insert(names.begin(), t->GetSceneObject()->GetName());
    nlohmann::json* list = &doc["objects"];
    nlohmann::json* found = nullptr;
    for (const std::string& n : names) {
        found = nullptr;
        if (!list->is_array()) return nullptr;
        for (auto& o : *list)
            if (o.value("name", "") == n) {
                found = &o;
                break;
            }
        if (!found) return nullptr;
        list = &(*found)["children"];
    }
    return found;
}

// Builds every nine-slice platform of a scene or template file and saves the tiles into the file
// as the platform's children, as an editor saves what its action generated.
int Bake(const std::string& path) {
    nlohmann::json doc;
    std::string error;
    if (!engine::SceneLoader::ReadFile(engine::Assets::FullPath(path), doc, error)) {
        std::fprintf(stderr, "sceneaid: %s\n", error.c_str());
        return 1;
    }
    engine::App* app = engine::App::Current();
    if (!app->LoadSceneFileImmediate(path)) {
        std::fprintf(stderr, "sceneaid: %s cannot be loaded\n", path.c_str());
        return 1;
    }
    int baked = 0;
    for (Slice9Generator* g : app->FindObjectsOfType<Slice9Generator>()) {
        int n = g->Generate();
        nlohmann::json* o = FindInDocument(doc, g->GetSceneObject());
        if (!o) {
            std::fprintf(stderr, "sceneaid: %s: the object of %s is not in the file\n", path.c_str(), g->GetName().c_str());
            return 1;
        }
        nlohmann::json children = nlohmann::json::array();
        engine::Transform& t = g->GetTransform();
        for (size_t i = 0; i < t.ChildCount() && i < g->GeneratedFrom().size(); ++i) {
            glm::vec3 p = t.GetChild(i)->LocalPosition();
            auto r = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
            children.push_back({{"name", t.GetChild(i)->GetSceneObject()->GetName() + std::to_string(i)},
                                {"template", g->GeneratedFrom()[i]->AssetPath()},
                                {"position", {r(p.x), r(p.y), r(p.z)}}});
        }
        (*o)["children"] = children;
        std::printf("Slice9Generator %s: %d tiles saved\n", g->GetName().c_str(), n);
        ++baked;
    }
    std::ofstream out(engine::Assets::FullPath(path));
    out << doc.dump(1) << "\n";
    return baked > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool bake = argc == 3 && std::string(argv[1]) == "--bake";
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
        std::fputs("usage: sceneaid <scene.json> [frames]\n       sceneaid --bake <scene-or-template.json>\n", argc < 2 || argc > 3 ? stderr : stdout);
        return argc < 2 || argc > 3 ? 2 : 0;
    }
    int frames = argc == 3 && !bake ? std::atoi(argv[2]) : 30;
    engine::AppConfig config;
    config.headless = true;
    engine::App app(config);
    // The game's layers, physics settings and asset loaders, without a window or sound.
    Kernel::GameServicesConfig services;
    services.window = false;
    services.sound = false;
    Kernel::GameServices::Start(services);
    if (bake) return Bake(argv[2]);
    if (!app.LoadSceneFileImmediate(argv[1])) {
        std::fprintf(stderr, "sceneaid: %s cannot be loaded\n", argv[1]);
        return 1;
    }
    app.RunFrames(frames < 1 ? 1 : frames);
    int found = 0;
    for (Finder* f : app.FindObjectsOfType<Finder>()) {
        ++found;
        bool hit = f->Place(nullptr);
        std::printf("Finder %s: %s\n", f->GetName().c_str(), hit ? "placed its slice on what is ahead" : "nothing ahead");
    }
    auto v = [](const glm::vec3& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")"; };
    for (SurfaceSlice* s : app.FindObjectsOfType<SurfaceSlice>()) {
        ++found;
        s->Solve();
        if (!s->Solved()) {
            std::printf("SurfaceSlice %s: fewer than two surfaces around %s; not solved\n", s->GetName().c_str(), v(s->GetTransform().Position()).c_str());
            continue;
        }
        std::printf("SurfaceSlice %s: %zu outline points, a line of %zu points from %s to %s\n", s->GetName().c_str(), s->SurfacePoints().size(),
                    s->LinePoints().size(), v(s->GetLinePosition(0.0f)).c_str(), v(s->GetLinePosition(1.0f)).c_str());
        std::string names;
        for (engine::Collider* c : s->HitColliders())
            if (c && names.find(c->GetName()) == std::string::npos) names += (names.empty() ? "" : ", ") + c->GetName();
        std::printf("  along: %s\n", names.empty() ? "-" : names.c_str());
    }
    for (DrawIntersections* d : app.FindObjectsOfType<DrawIntersections>()) {
        ++found;
        d->UpdatePlane();
        if (!d->targetTransform) std::printf("DrawIntersections %s: nothing entered it\n", d->GetName().c_str());
        else
            std::printf("DrawIntersections %s: %zu cut points on %s\n", d->GetName().c_str(), d->_pointsAlongPlane.size(),
                        d->targetTransform->GetName().c_str());
    }
    // Authoring actions an editor would offer: build the nine-slice platforms, smooth the meshes.
    for (Slice9Generator* g : app.FindObjectsOfType<Slice9Generator>()) {
        ++found;
        std::printf("Slice9Generator %s: %d tiles for %d x %d\n", g->GetName().c_str(), g->Generate(), g->Size.x, g->Size.y);
    }
    for (MeshSmoother* m : app.FindObjectsOfType<MeshSmoother>()) {
        ++found;
        m->Smooth();
        auto* f = m->GetComponent<engine::MeshFilter>();
        std::printf("MeshSmoother %s: %zu triangles after smoothing\n", m->GetName().c_str(), f && f->Mesh ? f->Mesh->Triangles().size() / 3 : size_t(0));
    }
    if (found == 0) std::printf("%s holds no finder, surface slice or cutting plane\n", argv[1]);
    return 0;
}
