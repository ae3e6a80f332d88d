// Builds a platform from border and centre pieces: a grid of Size tiles where the corners, edges
// and middle each take their piece from the tile set, placed edge to edge with a gap. An authoring
// action (Generate, Clear): the tiler never builds anything by itself while the game runs.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

struct Slice9Tile {
    static constexpr bool kRecord = true;
    std::shared_ptr<engine::Template> Prefab;
    glm::vec3 Offset{0.0f};
};

// The nine pieces of a tile set and the gap between tiles.
class Slice9Data : public engine::Asset {
public:
    float Offset = 0.0f;
    Slice9Tile Bottom, Left, Top, Right, MiddleSlice9Tile, BottomLeft, TopLeft, TopRight, BottomRight;
};

class Slice9Generator : public engine::Component {
private:
    std::vector<std::shared_ptr<engine::Template>> generatedFrom_;

public:
public:
    glm::ivec2 Size{1, 1};  // columns, rows
    std::shared_ptr<Slice9Data> TileData;

    // The piece for a cell: corners, then edges, else the middle; a grid one tile wide or high, and
    // a piece without a template, use the middle.
    const Slice9Tile* GetTile(int col, int row) const;
    // Spawns the grid as children (after clearing them); the number of tiles placed.
    int Generate();
    void Clear();
    // The template each child made by the last Generate came from, in child order (for tools
    // that save the generated tiles into the content).
    const std::vector<std::shared_ptr<engine::Template>>& GeneratedFrom() const { return generatedFrom_; }

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
