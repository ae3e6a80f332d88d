/*
 * Fills a grid with tile pieces by measuring each spawned piece and setting it against the
 * neighbours already placed. Generate clears the old children, asks GetTile for the piece of each
 * cell, spawns it and uses LocalBox to line up its edges. Cells are filled column by column from
 * row 0 upwards, so the tile to the left and the tile below are in place before a cell needs them.
 * The rest of the code reads a grid size from JSON and registers the types.
 */
#include "effects/Slice9Generator.h"

#include <algorithm>
#include <limits>

#include "engine/core/App.h"
#include "engine/core/Bounds.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/MeshRenderer.h"

const Slice9Tile* Slice9Generator::GetTile(int col, int row) const {
    if (!TileData) return nullptr;
    const Slice9Data& d = *TileData;
    const Slice9Tile* t = &d.MiddleSlice9Tile;
    int lastCol = Size.x - 1, lastRow = Size.y - 1;
    // Row 0 is the bottom and the last row the top. In a 3 x 3 grid, cell (0, 2) is TopLeft, (1,
    // 0) is Bottom and (1, 1) the middle; corners are tested before edges because a corner cell
    // also matches the edge tests.
    if (Size.x >= 2 && Size.y >= 2) {
        if (col == 0 && row == lastRow) t = &d.TopLeft;
        else if (col == lastCol && row == lastRow) t = &d.TopRight;
        else if (col == 0 && row == 0) t = &d.BottomLeft;
        else if (col == lastCol && row == 0) t = &d.BottomRight;
        else if (col == 0) t = &d.Left;
        else if (col == lastCol) t = &d.Right;
        else if (row == 0) t = &d.Bottom;
        else if (row == lastRow) t = &d.Top;
    }
    // The middle piece can lack a template too, so callers still have to check Prefab on the
    // result.
    if (!t->Prefab) t = &d.MiddleSlice9Tile;
    return t;
}

namespace {
// The tile's renderers' box in its parent's space (tiles are not turned).
engine::Bounds LocalBox(engine::SceneObject* tile) {
    engine::Bounds b(tile->GetTransform().LocalPosition(), glm::vec3(0.0f));
    bool any = false;
    glm::vec3 parentPos = tile->GetTransform().Parent() ? tile->GetTransform().Parent()->Position() : glm::vec3(0.0f);
    for (engine::MeshRenderer* r : tile->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        engine::Bounds w = r->GetBounds();
        // Only the parent's position is subtracted, so the box is right in the parent's space only
        // while the parent is neither turned nor scaled. Bounds takes a full size here, hence the
        // doubled extents.
        engine::Bounds l(w.center - parentPos, w.extents * 2.0f);
        if (!any) b = l;
        else b.Encapsulate(l);
        any = true;
    }
    return b;
}
}  // namespace

// Children must be gone at once: the loop ends on ChildCount reaching zero, so a delayed destroy
// would keep it running.
void Slice9Generator::Clear() {
    engine::App* app = engine::App::Current();
    engine::Transform& t = GetTransform();
    while (t.ChildCount() > 0) app->DestroyImmediate(t.GetChild(t.ChildCount() - 1)->GetSceneObject());
}

int Slice9Generator::Generate() {
    Clear();
    generatedFrom_.clear();
    if (!TileData || Size.x < 1 || Size.y < 1 || Size.x > 256 || Size.y > 256) {
        engine::Log::Error("Slice9Generator {0}: no tile set or a size of {1} x {2}; nothing is built", GetName(), Size.x, Size.y);
        return 0;
    }
    float gap = TileData->Offset;
    // Indexed by column, then row. A cell stays null when it has no template or its spawn failed,
    // and neighbours then skip aligning to it.
    std::vector<std::vector<engine::SceneObject*>> grid(size_t(Size.x), std::vector<engine::SceneObject*>(size_t(Size.y), nullptr));
    int placed = 0;
    for (int col = 0; col < Size.x; ++col) {
        for (int row = 0; row < Size.y; ++row) {
            const Slice9Tile* tile = GetTile(col, row);
            if (!tile || !tile->Prefab) continue;
            engine::SceneObject* obj = engine::Instantiate(tile->Prefab, &GetTransform());
            if (!obj) continue;
            engine::Transform& tt = obj->GetTransform();
            // Measured at the local origin, the box gives the piece's edges relative to its own
            // pivot, which the sums below rely on.
            tt.SetLocalPosition(glm::vec3(0.0f));
            engine::Bounds own = LocalBox(obj);
            glm::vec3 p(0.0f);
            if (col > 0 && grid[size_t(col - 1)][size_t(row)]) {
                // Left edge a gap beyond the right edge of the tile before, far edges in line.
                engine::Bounds prev = LocalBox(grid[size_t(col - 1)][size_t(row)]);
                // If the previous tile ends at x = 1, the gap is 0.1 and this piece's left edge
                // lies at -0.5, p.x becomes 1.6 and the left edge lands at 1.1.
                p.x = prev.Max().x + gap - own.Min().x;
                p.z = prev.Max().z - own.Max().z;
            }
            if (row > 0 && grid[size_t(col)][size_t(row - 1)]) {
                engine::Bounds below = LocalBox(grid[size_t(col)][size_t(row - 1)]);
                // This replaces the z taken from the left neighbour, so above row 0 the depth
                // follows the tile below while x still follows the left one. Column 0 has no left
                // neighbour and lines up its left edge with the tile below.
                p.z = below.Max().z + gap - own.Min().z;
                if (col == 0) p.x = below.Min().x - own.Min().x;
            }
            tt.SetLocalPosition(p);
            grid[size_t(col)][size_t(row)] = obj;
            // Pushed only for tiles really placed, so the list stays in step with the children.
            generatedFrom_.push_back(tile->Prefab);
            ++placed;
        }
    }
    // Each piece's own nudge last.
    for (int col = 0; col < Size.x; ++col)
        for (int row = 0; row < Size.y; ++row)
            if (engine::SceneObject* o = grid[size_t(col)][size_t(row)])
                o->GetTransform().SetLocalPosition(o->GetTransform().LocalPosition() + GetTile(col, row)->Offset);
    return placed;
}

// A grid size is authored as [columns, rows].
template <>
struct engine::Codec<glm::ivec2> {
    static std::string Name() { return "ivec2"; }
    static nlohmann::json Write(const glm::ivec2& v, bool) { return nlohmann::json::array({v.x, v.y}); }
    static bool Read(glm::ivec2& v, const nlohmann::json& j, LoadContext& c) {
        // A value such as [3, 2] gives 3 columns and 2 rows; [3.0, 2] is refused because 3.0 is
        // not stored as an integer. On failure v keeps its old value.
        if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer()) {
            c.Error("expected [columns, rows]");
            return false;
        }
        v = {j[0].get<int>(), j[1].get<int>()};
        return true;
    }
};

static engine::TypeBuilder<Slice9Tile> g_slice9TileType =
    engine::TypeBuilder<Slice9Tile>("Slice9Tile").Field("Prefab", &Slice9Tile::Prefab).Field("Offset", &Slice9Tile::Offset);
static engine::TypeBuilder<Slice9Data> g_slice9DataType = engine::TypeBuilder<Slice9Data>("Slice9Data")
                                                              .Base<engine::Asset>()
                                                              .Field("Offset", &Slice9Data::Offset)
                                                              .Field("Bottom", &Slice9Data::Bottom)
                                                              .Field("Left", &Slice9Data::Left)
                                                              .Field("Top", &Slice9Data::Top)
                                                              .Field("Right", &Slice9Data::Right)
                                                              .Field("MiddleSlice9Tile", &Slice9Data::MiddleSlice9Tile)
                                                              .Field("BottomLeft", &Slice9Data::BottomLeft)
                                                              .Field("TopLeft", &Slice9Data::TopLeft)
                                                              .Field("TopRight", &Slice9Data::TopRight)
                                                              .Field("BottomRight", &Slice9Data::BottomRight);
static engine::TypeBuilder<Slice9Generator> g_slice9Type = engine::TypeBuilder<Slice9Generator>("Slice9Generator")
                                                               .Base<engine::Component>()
                                                               .Field("Size", &Slice9Generator::Size)
                                                               .Field("TileData", &Slice9Generator::TileData);
