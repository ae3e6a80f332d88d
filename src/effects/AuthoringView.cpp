/*
 * Registers a debug-line source gated by one file-wide flag, whose fill pass updates the scene's
 * authoring components and collects their lines.
 */
#include "effects/AuthoringView.h"

#include "effects/DrawIntersections.h"
#include "effects/SurfaceSlice.h"
#include "engine/core/App.h"
#include "engine/physics/PhysicsDebugDraw.h"

namespace {
bool g_on = false;
}

void AuthoringView::SetEnabled(bool on) {
    g_on = on;
    engine::PhysicsDebugDraw::AddSource(kSource, [] { return g_on; }, [](std::vector<engine::DebugLine>& l) { Fill(l); });
    if (on) engine::PhysicsDebugDraw::Ensure();
}

bool AuthoringView::IsEnabled() { return g_on; }

void AuthoringView::Fill(std::vector<engine::DebugLine>& lines) {
    engine::App* app = engine::App::Current();
    if (!app) return;
    // Finders go first because they place the slices that are solved next; solving earlier would
    // use the previous placement.
    for (Finder* f : app->FindObjectsOfType<Finder>()) f->Place(&lines);
    for (SurfaceSlice* s : app->FindObjectsOfType<SurfaceSlice>()) {
        s->Solve();
        s->DrawGizmos(lines);
    }
    for (DrawIntersections* d : app->FindObjectsOfType<DrawIntersections>()) {
        d->UpdatePlane();
        d->DrawGizmos(lines);
    }
}
