// sceneaid <scene.json> [frames]: loads a scene file headless (content directory "content"), lets
// its physics settle for a few frames, then runs the authoring aids it holds and prints what they
// find: where each finder puts its surface slice, each slice's outline and line with the colliders
// along it, how many points each cutting plane cuts from what entered it, the tiles of each
// nine-slice platform and the triangles of each smoothed mesh.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/kernel/GameServices.h"
#include "effects/DrawIntersections.h"
#include "effects/MeshSmoother.h"
#include "effects/Slice9Generator.h"
#include "effects/SurfaceSlice.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/App.h"
#include "engine/physics/Collider.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
        std::fputs("usage: sceneaid <scene.json> [frames]\n", argc < 2 || argc > 3 ? stderr : stdout);
        return argc < 2 || argc > 3 ? 2 : 0;
    }
    int frames = argc == 3 ? std::atoi(argv[2]) : 30;
    engine::AppConfig config;
    config.headless = true;
    engine::App app(config);
    // The game's layers, physics settings and asset loaders, without a window or sound.
    Kernel::GameServicesConfig services;
    services.window = false;
    services.sound = false;
    Kernel::GameServices::Start(services);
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
