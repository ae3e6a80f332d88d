#include "engine/nav/NavMeshWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/core/App.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshDebugDraw.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/detail/NavImpl.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using nav_detail::NavImpl;

namespace {

// Largest voxel grid a build may ask for: a collider of absurd size in a level file must not take
// the memory of the whole machine (2^24 cells is a 400 × 400 m level at the default cell size).
constexpr long long kMaxCells = 1ll << 24;
// How far from the agent's feet the mesh may be when it is placed or warped.
constexpr float kPlaceExtents[3] = {1.0f, 1.5f, 1.0f};
// How far from a destination the mesh may be; the agent walks to the nearest mesh point.
constexpr float kTargetExtents[3] = {5.0f, 10.0f, 5.0f};
// An arrived agent pushed this much beyond its stopping distance walks back.
constexpr float kResumeMargin = 0.2f;
constexpr float kArriveEpsilon = 0.01f;
constexpr float kBrakingShare = 0.75f;
// A transform moved further than this since the agent wrote it was moved by someone else.
constexpr float kTeleportDistance = 1e-3f;
// Jumping down a link: how far from its start an agent takes off, how high above the higher end
// the arc peaks, the fall's pull (a game's, snappier than the earth's), and how long a failed
// search for a way over the links is not repeated.
constexpr float kTakeOffDistance = 0.25f;
constexpr float kJumpRise = 0.5f;
constexpr float kJumpGravity = 20.0f;
constexpr float kLinkReplanDelay = 1.0f;
constexpr int kMaxLinkPath = 256;
constexpr unsigned short kJumpFlag = 1u << NavMesh::JumpArea;

// Whether a collider's shape goes into the mesh: the ground, and what is marked to be built over.
bool FeedsMesh(const Collider* c, int groundLayer) {
    if (c->IsTrigger()) return false;
    const SceneObject* o = c->GetSceneObject();
    return o->Layer() == groundLayer || o->GetComponent<NavMeshSource>() != nullptr;
}

// Recast sees surfaces, not volumes: under a source taller than an agent the ground inside it would
// be an enclosed walkable room. Downward-facing slices across the shape (its upright outline,
// every 1.5 m from 1 m above its foot up to below its top) give that room no head room, so only the
// top is walkable there. Vertices from `first` are the source's own.
void AppendFloorsInside(std::vector<glm::vec3>& verts, std::vector<int>& tris, size_t first, const NavMeshBuildSettings& s) {
    if (verts.size() - first < 3) return;
    float bottom = std::numeric_limits<float>::max(), top = -bottom;
    std::vector<glm::vec2> pts;
    for (size_t i = first; i < verts.size(); ++i) {
        bottom = std::min(bottom, verts[i].y);
        top = std::max(top, verts[i].y);
        pts.emplace_back(verts[i].x, verts[i].z);
    }
    // The outline: a convex hull (monotone chain), counter-clockwise.
    std::sort(pts.begin(), pts.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<glm::vec2> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.0f) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0.0f) --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    if (hull.size() < 3) return;
    for (float y = bottom + 1.0f; y < top - s.agentMaxClimb - 0.2f; y += 1.5f) {
        const int base = static_cast<int>(verts.size());
        for (const glm::vec2& p : hull) verts.emplace_back(p.x, y, p.y);
        // A fan wound to face down (the hull runs counter-clockwise seen from above).
        for (int i = 1; i + 1 < static_cast<int>(hull.size()); ++i) tris.insert(tris.end(), {base, base + i, base + i + 1});
    }
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

// Recast's build steps report through a context; ours only needs the error lines.
class QuietContext : public rcContext {
public:
    QuietContext() : rcContext(false) {}
};

template <class T, void (*F)(T*)> struct Freer {
    void operator()(T* p) const { F(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Distance along the agent's visible corners; `complete` when they reach the end of its path.
float CornerDistance(const dtCrowdAgent* ag, bool& complete) {
    complete = false;
    float d = 0.0f;
    const float* prev = ag->npos;
    for (int i = 0; i < ag->ncorners; ++i) {
        const float* c = &ag->cornerVerts[i * 3];
        d += dtVdist(prev, c);
        prev = c;
    }
    if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) complete = true;
    return d;
}

// Jump-down links: from points along every outer edge of the mesh to the mesh straight below a
// short step beyond that edge, when it lies more than a climb and at most `agentMaxDrop` lower. A
// tower's top, a ledge or a bridge then joins the ground around it, one way. The edges are read
// from a first, link-less mesh of the same data.
constexpr float kLinkSpacing = 0.75f;
constexpr float kLinkReach[] = {0.8f, 1.2f, 1.7f, 2.3f};

void FindJumpLinks(const NavMeshBuildSettings& s, unsigned char* data, int dataSize, std::vector<float>& links) {
    links.clear();
    if (!(s.agentMaxDrop > s.agentMaxClimb)) return;
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!mesh || !query || dtStatusFailed(mesh->init(data, dataSize, 0)) || dtStatusFailed(query->init(mesh, 512))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        return;
    }
    const dtNavMesh& m = *mesh;
    const dtMeshTile* tile = m.getTile(0);
    dtQueryFilter all;
    all.setIncludeFlags(0xFFFF);
    const float drop = s.agentMaxDrop;
    if (tile && tile->header) {
        const dtPolyRef base = m.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& p = tile->polys[i];
            if (p.getType() != DT_POLYTYPE_GROUND) continue;
            const dtPolyRef ref = base | static_cast<dtPolyRef>(i);
            glm::vec3 centre(0.0f);
            for (int k = 0; k < p.vertCount; ++k) centre += V(&tile->verts[p.verts[k] * 3]);
            centre /= static_cast<float>(p.vertCount);
            for (int e = 0; e < p.vertCount; ++e) {
                if (p.neis[e] != 0) continue;  // shared with another polygon
                const glm::vec3 a = V(&tile->verts[p.verts[e] * 3]);
                const glm::vec3 b = V(&tile->verts[p.verts[(e + 1) % p.vertCount] * 3]);
                glm::vec2 along(b.x - a.x, b.z - a.z);
                const float len = glm::length(along);
                if (len < 1e-3f) continue;
                along /= len;
                glm::vec2 out(along.y, -along.x);
                if (glm::dot(out, glm::vec2(0.5f * (a.x + b.x) - centre.x, 0.5f * (a.z + b.z) - centre.z)) < 0.0f) out = -out;
                const int samples = std::max(1, static_cast<int>(len / kLinkSpacing));
                for (int j = 0; j < samples; ++j) {
                    const glm::vec3 onEdge = glm::mix(a, b, (static_cast<float>(j) + 0.5f) / static_cast<float>(samples));
                    float top[3];
                    if (dtStatusFailed(query->closestPointOnPoly(ref, &onEdge.x, top, nullptr))) continue;
                    for (float reach : kLinkReach) {
                        const float probe[3] = {top[0] + out.x * reach, top[1] - 0.5f * drop, top[2] + out.y * reach};
                        const float ext[3] = {0.05f, 0.5f * drop, 0.05f};
                        dtPolyRef below[16];
                        int n = 0;
                        query->queryPolygons(probe, ext, &all, below, &n, 16);
                        bool found = false;
                        float best[3] = {0, -std::numeric_limits<float>::max(), 0};
                        for (int k = 0; k < n; ++k) {
                            if (below[k] == ref) continue;
                            const float at[3] = {probe[0], top[1], probe[2]};
                            float land[3];
                            bool over = false;
                            if (dtStatusFailed(query->closestPointOnPoly(below[k], at, land, &over)) || !over) continue;
                            const float fall = top[1] - land[1];
                            if (fall <= s.agentMaxClimb || fall > drop || land[1] <= best[1]) continue;
                            dtVcopy(best, land);
                            found = true;
                        }
                        if (!found) continue;  // a wall or a gap: a step further out
                        links.insert(links.end(), {top[0], top[1], top[2], best[0], best[1], best[2]});
                        break;
                    }
                }
            }
        }
    }
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

// Voxelises the triangles and packs the walkable surface into Detour's tile data (dtAlloc'd).
bool Bake(const NavMeshBuildSettings& s, std::vector<float>& fv, int nverts, const std::vector<int>& triangles, int ntris, float* bmin,
          float* bmax, unsigned char** data, int* dataSize) {
    QuietContext ctx;
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, fv.data(), nverts, triangles.data(), ntris, areas.data());
    // Nothing far below the lowest walkable surface can matter to an agent, so the grid starts a
    // little under it: the undersides of the level's slabs are then never rasterised, which was
    // a third of the build.
    float lowest = bmax[1];
    for (int i = 0; i < ntris; ++i) {
        if (!areas[i]) continue;
        for (int k = 0; k < 3; ++k) lowest = std::min(lowest, fv[triangles[i * 3 + k] * 3 + 1]);
    }
    bmin[1] = std::max(bmin[1], lowest - s.agentMaxClimb - 2.0f * std::max(0.01f, s.cellHeight));

    rcConfig cfg{};
    cfg.cs = std::max(0.01f, s.cellSize);
    cfg.ch = std::max(0.01f, s.cellHeight);
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    cfg.minRegionArea = static_cast<int>(s.minRegionSize * s.minRegionSize);
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionSize * s.mergeRegionSize);
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
        Log::Error("navigation: the ground spans {0} × {1} m, more than one mesh can cover at a cell size of {2} m; no mesh is built",
                   bmax[0] - bmin[0], bmax[2] - bmin[2], cfg.cs);
        return false;
    }

    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Log::Error("navigation: cannot make the voxel grid of {0} × {1} cells", cfg.width, cfg.height);
        return false;
    }
    for (auto& a : areas) a = a ? static_cast<unsigned char>(NavMesh::GroundArea) : RC_NULL_AREA;
    if (!rcRasterizeTriangles(&ctx, fv.data(), nverts, triangles.data(), areas.data(), ntris, *solid, cfg.walkableClimb)) {
        Log::Error("navigation: cannot rasterise the ground");
        return false;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        Log::Error("navigation: cannot compact the voxel grid");
        return false;
    }
    solid.reset();
    // Monotone partitioning: the watershed took half of the build on a level-sized grid, and layer
    // regions keep obstacles as holes that make the polygon step slow. Its long thin polygons do
    // not bend paths: the crowd pulls the string through the corridor.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        Log::Error("navigation: cannot split the ground into regions");
        return false;
    }
    ContoursPtr cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        Log::Error("navigation: cannot trace the outlines of the ground");
        return false;
    }
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        Log::Error("navigation: cannot make the polygons of the ground (too many vertices for one mesh?)");
        return false;
    }
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        Log::Error("navigation: cannot sample the heights of the ground");
        return false;
    }
    // A surface voxel's top lies one cell above the surface, and Recast lifts the height detail a
    // further cell; both are taken back so agents stand on the ground instead of floating on it.
    for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= 2.0f * cfg.ch;
    if (pmesh->npolys == 0) {
        Log::Warning("navigation: nothing on the \"Ground\" layer is walkable for an agent of radius {0} and height {1}", s.agentRadius, s.agentHeight);
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_NULL_AREA) continue;
        pmesh->flags[i] = static_cast<unsigned short>(1u << pmesh->areas[i]);
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.bmin[1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, data, dataSize)) {
        Log::Error("navigation: cannot pack the mesh ({0} polygons)", pmesh->npolys);
        return false;
    }
    std::vector<float> links;
    FindJumpLinks(s, *data, *dataSize, links);
    const int nlinks = static_cast<int>(links.size() / 6);
    if (nlinks == 0) return true;
    std::vector<float> radii(static_cast<size_t>(nlinks), s.agentRadius);
    std::vector<unsigned char> dirs(static_cast<size_t>(nlinks), 0), linkAreas(static_cast<size_t>(nlinks), NavMesh::JumpArea);
    std::vector<unsigned short> linkFlags(static_cast<size_t>(nlinks), static_cast<unsigned short>(1u << NavMesh::JumpArea));
    std::vector<unsigned int> ids(static_cast<size_t>(nlinks));
    for (int i = 0; i < nlinks; ++i) ids[i] = static_cast<unsigned int>(i);
    params.offMeshConVerts = links.data();
    params.offMeshConRad = radii.data();
    params.offMeshConDir = dirs.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConUserID = ids.data();
    params.offMeshConCount = nlinks;
    unsigned char* linked = nullptr;
    int linkedSize = 0;
    if (!dtCreateNavMeshData(&params, &linked, &linkedSize)) {
        Log::Error("navigation: cannot pack the mesh with its {0} jump links; agents stay on the ledges they stand on", nlinks);
        return true;
    }
    dtFree(*data);
    *data = linked;
    *dataSize = linkedSize;
    return true;
}

}  // namespace

namespace nav_detail {

NavImpl::~NavImpl() { Free(); }

void NavImpl::Free() {
    if (crowd) dtFreeCrowd(crowd);
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    filterCount = 0;
}

int NavImpl::FilterFor(int areaMask) {
    const int flags = areaMask & 0xFFFF;
    for (int i = 0; i < filterCount; ++i)
        if (filterMasks[i] == flags) return i;
    if (filterCount == DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        if (!warnedFilters) Log::Warning("navigation: more than {0} different agent area masks; the extra ones walk everywhere", DT_CROWD_MAX_QUERY_FILTER_TYPE);
        warnedFilters = true;
        return 0;
    }
    filterMasks[filterCount] = flags;
    // The crowd would slide an agent along a link; jumps are flown by the world instead.
    if (crowd) crowd->getEditableFilter(filterCount)->setIncludeFlags(static_cast<unsigned short>(flags & ~kJumpFlag));
    return filterCount++;
}

}  // namespace nav_detail

// ------------------------------------------------------------------------------------ world

NavMeshWorld::NavMeshWorld() : impl_(std::make_unique<NavImpl>()) {
    // The physics world reads the layer names; the ground layer is looked up by name.
    PhysicsWorld::Get();
    impl_->agents.reserve(128);  // enemies join the crowd in play, as their stop begins
}

NavMeshWorld::~NavMeshWorld() {
    for (auto& a : impl_->agents)
        if (NavMeshAgent* agent = a.Get()) {
            agent->crowdIndex_ = -1;
            agent->registered_ = false;
        }
}

NavMeshWorld* NavMeshWorld::Find() {
    App* app = App::Current();
    return app ? app->GetSubsystem<NavMeshWorld>() : nullptr;
}

NavMeshWorld* NavMeshWorld::Get() {
    App* app = App::Current();
    assert(app && "the navigation needs a running App");
    if (auto* w = app->GetSubsystem<NavMeshWorld>()) return w;
    auto* w = app->AddSubsystem<NavMeshWorld>();
    if (NavMeshDebugDraw::IsEnabled()) PhysicsDebugDraw::Ensure();  // switched on in an earlier App
    // Whatever level is already loaded gets its mesh at the first question or frame; not now,
    // since the first agent may be asking while its scene is still waking object by object.
    w->initialBuildPending_ = true;
    return w;
}

void NavMeshWorld::EnsureBuilt() {
    if (!initialBuildPending_) return;
    initialBuildPending_ = false;
    const int ground = Layers::NameToLayer("Ground");
    if (ground < 0) return;
    for (Collider* c : App::Current()->FindObjectsOfType<Collider>())
        if (FeedsMesh(c, ground) && c->IsActiveAndEnabled()) {
            Build();  // an empty world stays quiet
            return;
        }
}

bool NavMeshWorld::HasMesh() const { return impl_->mesh != nullptr; }

int NavMeshWorld::PolygonCount() const {
    if (!impl_->mesh) return 0;
    int n = 0;
    const dtNavMesh* m = impl_->mesh;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

void NavMeshWorld::OnSceneLoaded(Scene& scene) {
    const int ground = Layers::NameToLayer("Ground");
    if (ground < 0) return;
    App* app = App::Current();
    for (Collider* c : app->FindObjectsOfType<Collider>())
        if (c->GetSceneObject()->GetScene() == &scene && FeedsMesh(c, ground)) {
            Build();
            return;
        }
}

void NavMeshWorld::OnSceneUnloading(Scene& scene) {
    auto& s = impl_->sources;
    if (std::find(s.begin(), s.end(), &scene) == s.end()) return;
    // The level's ground goes with it; what remains (usually nothing) is the new mesh.
    const int ground = Layers::NameToLayer("Ground");
    bool other = false;
    for (Collider* c : App::Current()->FindObjectsOfType<Collider>())
        if (c->GetSceneObject()->GetScene() != &scene && FeedsMesh(c, ground)) other = true;
    if (other) Build(&scene);
    else Clear();
}

void NavMeshWorld::Clear() {
    for (auto& a : impl_->agents)
        if (NavMeshAgent* agent = a.Get()) agent->crowdIndex_ = -1;
    impl_->Free();
    impl_->sources.clear();
}

bool NavMeshWorld::Build(const Scene* excluding) {
    initialBuildPending_ = false;
    const int ground = Layers::NameToLayer("Ground");
    if (ground < 0) {
        Log::Warning("navigation: no layer is named \"Ground\"; the level gets no navigation mesh");
        Clear();
        return false;
    }
    std::vector<glm::vec3> verts;
    std::vector<int> tris;
    std::vector<const Scene*> sources;
    for (Collider* c : App::Current()->FindObjectsOfType<Collider>()) {
        SceneObject* o = c->GetSceneObject();
        if (!FeedsMesh(c, ground) || !c->IsActiveAndEnabled()) continue;
        if (excluding && o->GetScene() == excluding) continue;
        if (!c->Problem().empty()) continue;  // the physics world names it
        const size_t first = verts.size();
        c->AppendTriangles(verts, tris);
        if (o->Layer() != ground) AppendFloorsInside(verts, tris, first, settings_);
        if (std::find(sources.begin(), sources.end(), o->GetScene()) == sources.end()) sources.push_back(o->GetScene());
    }
    if (tris.empty()) {
        Log::Warning("navigation: no collider on the \"Ground\" layer; the level gets no navigation mesh");
        Clear();
        return false;
    }
    bool ok = BuildFromTriangles(verts, tris);
    if (ok) impl_->sources = std::move(sources);
    return ok;
}

bool NavMeshWorld::BuildFromTriangles(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles) {
    ++buildCount_;
    initialBuildPending_ = false;
    const NavMeshBuildSettings& s = settings_;
    // Agents come off the old mesh; they are put on the new one below.
    for (auto& a : impl_->agents)
        if (NavMeshAgent* agent = a.Get()) agent->crowdIndex_ = -1;
    impl_->Free();
    impl_->sources.clear();

    const int nverts = static_cast<int>(vertices.size());
    const int ntris = static_cast<int>(triangles.size() / 3);
    if (ntris == 0 || nverts == 0) {
        Log::Warning("navigation: no triangles to build a mesh from");
        return false;
    }
    for (int i = 0; i < ntris * 3; ++i)
        if (triangles[i] < 0 || triangles[i] >= nverts) {
            Log::Error("navigation: triangle {0} refers to vertex {1} of {2}; no mesh is built", i / 3, triangles[i], nverts);
            return false;
        }
    auto& fv = impl_->scratchVerts;
    fv.resize(static_cast<size_t>(nverts) * 3);
    float bmin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float bmax[3] = {-bmin[0], -bmin[1], -bmin[2]};
    for (int i = 0; i < nverts; ++i) {
        const glm::vec3& v = vertices[i];
        if (!Finite(v)) {
            Log::Error("navigation: vertex {0} is not a number; no mesh is built", i);
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            fv[i * 3 + k] = v[k];
            bmin[k] = std::min(bmin[k], v[k]);
            bmax[k] = std::max(bmax[k], v[k]);
        }
    }
    // Room above the highest floor for the agents to stand in.
    bmax[1] += s.agentHeight;

    // The same triangles and settings always bake the same mesh, so a level seen before skips the build.
    const uint64_t key = NavMeshCache::Key(s, fv.data(), nverts, triangles.data(), ntris);
    unsigned char* data = nullptr;
    int dataSize = 0;
    std::vector<unsigned char>& cached = impl_->scratchData;
    if (NavMeshCache::Find(key, cached)) {
        dataSize = static_cast<int>(cached.size());
        data = static_cast<unsigned char*>(dtAlloc(cached.size(), DT_ALLOC_PERM));
        if (!data) {
            Log::Error("navigation: no memory for the mesh ({0} bytes)", cached.size());
            return false;
        }
        std::memcpy(data, cached.data(), cached.size());
    } else {
        if (!Bake(s, fv, nverts, triangles, ntris, bmin, bmax, &data, &dataSize)) return false;
        NavMeshCache::Store(key, data, dataSize);
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        if (mesh) dtFreeNavMesh(mesh);
        Log::Error("navigation: cannot load the packed mesh");
        return false;
    }
    impl_->mesh = mesh;
    impl_->query = dtAllocNavMeshQuery();
    impl_->crowd = dtAllocCrowd();
    if (!impl_->query || dtStatusFailed(impl_->query->init(mesh, 4096)) || !impl_->crowd ||
        !impl_->crowd->init(nav_detail::kMaxAgents, nav_detail::kMaxAgentRadius, mesh)) {
        Log::Error("navigation: cannot start the path queries");
        impl_->Free();
        return false;
    }
    // Avoidance of moderate quality: a handful of enemies, a phone's budget.
    dtObstacleAvoidanceParams oa = *impl_->crowd->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 2;
    impl_->crowd->setObstacleAvoidanceParams(0, &oa);
    impl_->filterCount = 0;

    // Agents that were waiting (enabled before the mesh, or carried over from the old one).
    for (auto& a : impl_->agents)
        if (NavMeshAgent* agent = a.Get()) {
            if (agent->jumping_) continue;  // placed where it lands
            Place(agent, agent->GetTransform().Position() - glm::vec3(0, agent->baseOffset_, 0));
            agent->paramsDirty_ = true;
            if (agent->hasDestination_) agent->requestPending_ = true;
        }
    return true;
}

bool NavMeshWorld::SamplePosition(const glm::vec3& source, NavMeshHit& hit, float maxDistance, int areaMask) const {
    hit = NavMeshHit{};
    if (!impl_->query || !Finite(source) || !(maxDistance > 0.0f)) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xFFFF));
    const float r = std::min(maxDistance, 1e4f);
    const float ext[3] = {r, r, r};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(&source.x, ext, &filter, &ref, nearest)) || !ref) return false;
    const glm::vec3 p = V(nearest);
    const float d = glm::length(p - source);
    if (d > maxDistance) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    impl_->mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    hit.position = p;
    hit.distance = d;
    hit.mask = 1 << poly->getArea();
    hit.hit = true;
    return true;
}

// -------------------------------------------------------------------------------------- agents

void NavMeshWorld::Register(NavMeshAgent* agent) {
    if (agent->registered_) return;
    agent->registered_ = true;
    if (agent->jumping_) return;  // still listed, finishing a jump begun before it was disabled
    impl_->agents.push_back(agent);
    agent->paramsDirty_ = true;
    if (agent->hasDestination_) agent->requestPending_ = true;
    if (impl_->crowd) Place(agent, agent->GetTransform().Position() - glm::vec3(0, agent->baseOffset_, 0));
}

void NavMeshWorld::Unregister(NavMeshAgent* agent) {
    if (agent->crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(agent->crowdIndex_);
    agent->crowdIndex_ = -1;
    agent->registered_ = false;
    agent->viaLink_ = false;
    // A jump in the air ends on the ground whatever happens to the agent meanwhile; it leaves the
    // list when it lands.
    if (agent->jumping_) return;
    auto& list = impl_->agents;
    list.erase(std::remove_if(list.begin(), list.end(), [agent](const Ref<NavMeshAgent>& r) { return r.Id() == agent->Id() || !r; }),
               list.end());
}

static dtCrowdAgentParams ParamsOf(const NavMeshAgent& a, int filter, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = std::clamp(a.Radius(), 0.01f, nav_detail::kMaxAgentRadius);
    p.height = std::max(0.01f, a.Height());
    p.maxAcceleration = std::max(0.0f, a.Acceleration());
    p.maxSpeed = std::max(0.0f, maxSpeed);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    // No separation: it pushes agents apart across the whole query range, so an enemy standing
    // near another's goal would hold it off; avoidance alone keeps them from overlapping.
    p.separationWeight = 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = static_cast<unsigned char>(filter);
    return p;
}

void NavMeshWorld::Place(NavMeshAgent* agent, const glm::vec3& position) {
    NavImpl& n = *impl_;
    agent->jumping_ = false;
    agent->viaLink_ = false;
    if (agent->crowdIndex_ >= 0 && n.crowd) n.crowd->removeAgent(agent->crowdIndex_);
    agent->crowdIndex_ = -1;
    if (!n.crowd) return;
    const int filter = n.FilterFor(agent->areaMask_);
    dtPolyRef ref = 0;
    float nearest[3];
    if (!Finite(position) ||
        dtStatusFailed(n.query->findNearestPoly(&position.x, kPlaceExtents, n.crowd->getFilter(filter), &ref, nearest)) || !ref) {
        Log::Warning("NavMeshAgent on '{0}': not close enough to the navigation mesh at ({1}, {2}, {3}); it waits off the mesh",
                     agent->GetSceneObject()->GetName(), position.x, position.y, position.z);
        return;
    }
    dtCrowdAgentParams p = ParamsOf(*agent, filter, agent->speed_);
    const int idx = n.crowd->addAgent(nearest, &p);
    if (idx < 0) {
        Log::Error("NavMeshAgent on '{0}': the crowd is full ({1} agents); it stays off the mesh", agent->GetSceneObject()->GetName(),
                   nav_detail::kMaxAgents);
        return;
    }
    agent->crowdIndex_ = idx;
    agent->paramsDirty_ = false;
    agent->arrived_ = false;
    if (agent->hasDestination_) agent->requestPending_ = true;
    if (agent->updatePosition_) {
        glm::vec3 p3 = V(nearest) + glm::vec3(0, agent->baseOffset_, 0);
        agent->GetTransform().SetPosition(p3);
        agent->lastWritten_ = p3;
    }
}

void NavMeshWorld::RequestTarget(NavMeshAgent* agent) {
    NavImpl& n = *impl_;
    if (agent->crowdIndex_ < 0 || !n.crowd) return;
    agent->requestPending_ = false;
    agent->arrived_ = false;
    agent->hasRequest_ = true;
    agent->requestedFrom_ = agent->destination_;
    agent->viaLink_ = false;
    agent->targetRef_ = 0;
    agent->nextLinkPlan_ = 0.0f;
    const dtCrowdAgent* ag = n.crowd->getAgent(agent->crowdIndex_);
    dtPolyRef ref = 0;
    float nearest[3];
    const glm::vec3& t = agent->destination_;
    if (!Finite(t) ||
        dtStatusFailed(n.query->findNearestPoly(&t.x, kTargetExtents, n.crowd->getFilter(ag->params.queryFilterType), &ref, nearest)) || !ref) {
        n.crowd->resetMoveTarget(agent->crowdIndex_);
        agent->requestedTarget_ = t;
        return;
    }
    agent->requestedTarget_ = V(nearest);
    agent->targetRef_ = ref;
    n.crowd->requestMoveTarget(agent->crowdIndex_, ref, nearest);
}

void NavMeshWorld::PlanLink(NavMeshAgent* agent) {
    NavImpl& n = *impl_;
    agent->nextLinkPlan_ = clock_ + kLinkReplanDelay;
    const dtCrowdAgent* ag = n.crowd->getAgent(agent->crowdIndex_);
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(agent->areaMask_ & 0xFFFF));
    if (!(filter.getIncludeFlags() & kJumpFlag)) return;
    dtPolyRef path[kMaxLinkPath];
    int count = 0;
    const auto target = static_cast<dtPolyRef>(agent->targetRef_);
    if (dtStatusFailed(n.query->findPath(ag->corridor.getFirstPoly(), target, ag->npos, &agent->requestedTarget_.x, &filter, path, &count,
                                         kMaxLinkPath)))
        return;
    // The first link on the way: the crowd takes the agent to its start.
    for (int i = 1; i < count; ++i) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(n.mesh->getTileAndPolyByRef(path[i], &tile, &poly)) || poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION) continue;
        float start[3], end[3];
        if (dtStatusFailed(n.mesh->getOffMeshConnectionPolyEndPoints(path[i - 1], path[i], start, end))) return;
        agent->viaLink_ = true;
        agent->linkStart_ = V(start);
        agent->linkEnd_ = V(end);
        n.crowd->requestMoveTarget(agent->crowdIndex_, path[i - 1], start);
        return;
    }
}

void NavMeshWorld::BeginJump(NavMeshAgent* agent) {
    NavImpl& n = *impl_;
    const dtCrowdAgent* ag = n.crowd->getAgent(agent->crowdIndex_);
    const glm::vec3 from = V(ag->npos), to = agent->linkEnd_;
    n.crowd->removeAgent(agent->crowdIndex_);
    agent->crowdIndex_ = -1;
    agent->viaLink_ = false;
    agent->jumping_ = true;
    agent->jumpFrom_ = from;
    agent->jumpTime_ = 0.0f;
    const float apex = std::max(from.y, to.y) + kJumpRise;
    agent->jumpUpSpeed_ = std::sqrt(2.0f * kJumpGravity * (apex - from.y));
    agent->jumpDuration_ = (agent->jumpUpSpeed_ + std::sqrt(2.0f * kJumpGravity * (apex - to.y))) / kJumpGravity;
    StepJump(agent, 0.0f);
}

void NavMeshWorld::StepJump(NavMeshAgent* agent, float dt) {
    Transform& t = agent->GetTransform();
    const glm::vec3 offset(0, agent->baseOffset_, 0);
    if (agent->updatePosition_) {
        const glm::vec3 moved = t.Position() - agent->lastWritten_;
        if (agent->jumpTime_ > 0.0f && glm::dot(moved, moved) > kTeleportDistance * kTeleportDistance) {
            // Someone else moved it mid-air (a warp, a scripted leap): the jump ends where it was put.
            agent->jumping_ = false;
            if (agent->registered_) Place(agent, t.Position() - offset);
            return;
        }
    }
    agent->jumpTime_ += dt;
    const float time = std::min(agent->jumpTime_, agent->jumpDuration_);
    const float u = agent->jumpDuration_ > 0.0f ? time / agent->jumpDuration_ : 1.0f;
    glm::vec3 p = glm::mix(agent->jumpFrom_, agent->linkEnd_, u);
    p.y = u >= 1.0f ? agent->linkEnd_.y : agent->jumpFrom_.y + agent->jumpUpSpeed_ * time - 0.5f * kJumpGravity * time * time;
    if (agent->updatePosition_) {
        t.SetPosition(p + offset);
        agent->lastWritten_ = p + offset;
    }
    const glm::vec3 flat(agent->linkEnd_.x - agent->jumpFrom_.x, 0.0f, agent->linkEnd_.z - agent->jumpFrom_.z);
    if (agent->updateRotation_ && dt > 0.0f && glm::dot(flat, flat) > 1e-4f)
        t.SetRotation(Math::RotateTowards(t.Rotation(), Math::LookRotation(glm::normalize(flat)), agent->angularSpeed_ * dt));
    if (u < 1.0f) return;
    agent->jumping_ = false;
    if (agent->registered_) Place(agent, agent->linkEnd_);
}

void NavMeshWorld::Stop(NavMeshAgent* agent) {
    if (agent->crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->resetMoveTarget(agent->crowdIndex_);
}

void NavMeshWorld::Move(NavMeshAgent* agent, const glm::vec3& offset) {
    NavImpl& n = *impl_;
    if (agent->crowdIndex_ < 0 || !n.crowd || !Finite(offset)) return;
    dtCrowdAgent* ag = n.crowd->getEditableAgent(agent->crowdIndex_);
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    const float target[3] = {ag->npos[0] + offset.x, ag->npos[1] + offset.y, ag->npos[2] + offset.z};
    ag->corridor.movePosition(target, n.query, n.crowd->getFilter(ag->params.queryFilterType));
    dtVcopy(ag->npos, ag->corridor.getPos());
    ag->boundary.reset();
    if (agent->updatePosition_) {
        glm::vec3 p = V(ag->npos) + glm::vec3(0, agent->baseOffset_, 0);
        agent->GetTransform().SetPosition(p);
        agent->lastWritten_ = p;
    }
}

void NavMeshWorld::Update() {
    EnsureBuilt();
    NavImpl& n = *impl_;
    if (!n.crowd) return;
    const float dt = Time::DeltaTime();
    clock_ += std::max(0.0f, dt);
    auto& list = n.agents;
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<NavMeshAgent>& r) { return !r || (!r->registered_ && !r->jumping_); }),
               list.end());

    // Wishes and teleports into the crowd; jumps in the air.
    for (auto& r : list) {
        NavMeshAgent* a = r.Get();
        if (a->jumping_) {
            StepJump(a, dt);
            continue;
        }
        if (a->crowdIndex_ < 0) continue;
        if (a->updatePosition_) {
            const glm::vec3 p = a->GetTransform().Position();
            // A millimetre of slack: under a parent, the pose written last frame does not read
            // back bit for bit, and re-placing every frame would throw the path away each time.
            const glm::vec3 moved = p - a->lastWritten_;
            if (glm::dot(moved, moved) > kTeleportDistance * kTeleportDistance) {
                Place(a, p - glm::vec3(0, a->baseOffset_, 0));
                if (a->crowdIndex_ < 0) continue;
            }
        }
        const dtCrowdAgent* ag = n.crowd->getAgent(a->crowdIndex_);
        if (a->hasDestination_ && !a->isStopped_) {
            const glm::vec3 np = V(ag->npos);
            if (a->requestPending_ ||
                (a->arrived_ && glm::length(np - a->requestedTarget_) > a->stoppingDistance_ + kResumeMargin))
                RequestTarget(a);
            // A path that ends short of its goal may get there over a jump-down link.
            if (!a->viaLink_ && !a->requestPending_ && !a->arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                ag->corridor.getLastPoly() != static_cast<dtPolyRef>(a->targetRef_) && clock_ >= a->nextLinkPlan_)
                PlanLink(a);
        }
        // Braking: the fastest speed from which the agent can still stop at its stopping distance.
        // The crowd itself slows agents within two radii of the goal; that is undone here as far as
        // the agent's speed allows, so the approach follows the agent's own acceleration.
        float maxSpeed = a->speed_;
        bool complete = false;
        const float left = CornerDistance(ag, complete);
        if (complete && !a->arrived_ && !a->viaLink_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            // Braking plans with part of the acceleration so the crowd's per-frame limit can follow.
            if (a->autoBraking_)
                maxSpeed = std::min(maxSpeed, std::sqrt(2.0f * kBrakingShare * a->acceleration_ * std::max(0.0f, left - a->stoppingDistance_)));
            // Never above the agent's speed: avoidance picks velocities up to this bound.
            const float slow = ag->params.radius * 2.0f;
            if (left < slow) maxSpeed = std::min(a->speed_, maxSpeed * slow / std::max(left, 1e-3f));
        }
        if (a->paramsDirty_ || maxSpeed != ag->params.maxSpeed) {
            dtCrowdAgentParams p = ParamsOf(*a, n.FilterFor(a->areaMask_), maxSpeed);
            n.crowd->updateAgentParameters(a->crowdIndex_, &p);
            a->paramsDirty_ = false;
        }
    }

    if (dt > 0.0f) n.crowd->update(dt, nullptr);

    // Take-offs and arrivals, then the crowd's poses into the transforms.
    for (auto& r : list) {
        NavMeshAgent* a = r.Get();
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = n.crowd->getAgent(a->crowdIndex_);
        if (a->viaLink_) {
            const glm::vec3 np = V(ag->npos);
            if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED || ag->targetState == DT_CROWDAGENT_TARGET_NONE) {
                a->viaLink_ = false;
                a->requestPending_ = a->hasDestination_;
            } else if (!a->isStopped_ && glm::length(glm::vec2(np.x - a->linkStart_.x, np.z - a->linkStart_.z)) <= kTakeOffDistance &&
                       std::abs(np.y - a->linkStart_.y) <= 0.5f) {
                BeginJump(a);
                continue;
            }
        } else if (a->hasDestination_ && !a->isStopped_ && !a->arrived_ && !a->requestPending_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            bool complete = false;
            const float left = CornerDistance(ag, complete);
            if (complete && left <= a->stoppingDistance_ + kArriveEpsilon) {
                n.crowd->resetMoveTarget(a->crowdIndex_);
                a->arrived_ = true;
            }
        }
        Transform& t = a->GetTransform();
        if (a->updatePosition_) {
            const glm::vec3 p = V(ag->npos) + glm::vec3(0, a->baseOffset_, 0);
            t.SetPosition(p);
            a->lastWritten_ = p;
        }
        if (a->updateRotation_ && dt > 0.0f) {
            const glm::vec3 flat(ag->vel[0], 0.0f, ag->vel[2]);
            if (glm::dot(flat, flat) > 0.01f) {
                const glm::quat want = Math::LookRotation(glm::normalize(flat));
                t.SetRotation(Math::RotateTowards(t.Rotation(), want, a->angularSpeed_ * dt));
            }
        }
    }
}

// ----------------------------------------------------------------------------------- debug view

void NavMeshWorld::DebugDraw(std::vector<DebugLine>& out) const {
    const NavImpl& n = *impl_;
    if (!n.mesh) return;
    const glm::vec4 inner(0.2f, 0.45f, 1.0f, 1.0f), border(0.1f, 0.2f, 0.9f, 1.0f), path(1.0f, 0.9f, 0.1f, 1.0f);
    const glm::vec3 lift(0.0f, 0.03f, 0.0f);
    const dtNavMesh* m = n.mesh;
    for (int ti = 0; ti < m->getMaxTiles(); ++ti) {
        const dtMeshTile* tile = m->getTile(ti);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& p = tile->polys[i];
            if (p.getType() != DT_POLYTYPE_GROUND) continue;
            for (int e = 0; e < p.vertCount; ++e) {
                // Each shared edge once (from its lower-indexed polygon); outer edges always.
                const unsigned short nei = p.neis[e];
                const bool outer = nei == 0 || (nei & DT_EXT_LINK);
                if (!outer && static_cast<int>(nei - 1) < i) continue;
                const glm::vec3 a = V(&tile->verts[p.verts[e] * 3]) + lift;
                const glm::vec3 b = V(&tile->verts[p.verts[(e + 1) % p.vertCount] * 3]) + lift;
                out.push_back({a, b, outer ? border : inner});
            }
        }
    }
    if (!n.crowd) return;
    for (auto& r : n.agents) {
        const NavMeshAgent* a = r.Get();
        if (!a || a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = n.crowd->getAgent(a->crowdIndex_);
        glm::vec3 prev = V(ag->npos) + lift;
        for (int i = 0; i < ag->ncorners; ++i) {
            const glm::vec3 c = V(&ag->cornerVerts[i * 3]) + lift;
            out.push_back({prev, c, path});
            prev = c;
        }
    }
}

}  // namespace engine
