/*
 * Rebuilds the strip of the current world's levels each time the start screen state brings it up.
 * OnShow finds the level's scene, gathers the scenes of the same world in order, works out where
 * items are won, then spawns one marker per level and sets its look, place and entrance.
 * Everything hangs on the current level's index in that row, which turns a marker's index into a
 * level number. The world icons at the ends come last.
 */
#include "screens/hud/WorldProgressBarView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "economy/controllers/ShopController.h"
#include "screens/kit/TextFormat.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Texture.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "screens/hud/WorldMarker.h"

namespace Views::WorldProgress {

void WorldProgressBarView::Start() {
    if (!levelLoader) levelLoader = engine::FindObjectOfType<Kernel::HyperLoader>(true);
    if (!GameModel) return;
    stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
}

void WorldProgressBarView::OnStateChanged() {
    // The strip stays hidden up to and including level NumTutorialLevels.
    if (GameModel->State == Models::GameState::StartMenu && GameModel->Level > NumTutorialLevels) Show();
    else Hide();
}

void WorldProgressBarView::OnShow() {
    if (!GameModel) return;
    const int32_t level = GameModel->Level;
    if (CurrentLevelText) CurrentLevelText->SetText("第 " + std::to_string(screens::ShownLevel(level)) + " 关");

    if (LevelsContainer) {
        // The row is made anew at every show, so the markers of the last one go first.
        for (engine::Transform* child : LevelsContainer->GetTransform().Children()) engine::Destroy(child->GetSceneObject());
    }
    // Start may have run before a loader could be found, so the search is repeated here.
    if (!levelLoader) levelLoader = engine::FindObjectOfType<Kernel::HyperLoader>(true);
    if (!levelLoader) return;
    auto current = levelLoader->findSceneByLevelIx(level);
    if (!current) return;

    // A copy, so that sorting leaves the loader's own list as it is. The stable sort keeps scenes
    // of equal order in their listed sequence.
    std::vector<Kernel::SceneWrapper> all = levelLoader->Levels;
    std::stable_sort(all.begin(), all.end(), [](const auto& l, const auto& r) { return l.order < r.order; });
    std::vector<Kernel::SceneWrapper> L;
    int32_t a = -1;
    for (const auto& w : all) {
        if (w.world != current->world) continue;
        // a is the current level's index within its world, not in the whole list; both ix and
        // order must match.
        if (w.ix == current->ix && w.order == current->order) a = static_cast<int32_t>(L.size());
        L.push_back(w);
    }

    std::vector<std::shared_ptr<Models::ItemModel>> U;
    std::shared_ptr<Models::ItemModel> T;
    auto* shop = engine::FindObjectOfType<Controllers::ShopController>(true);
    if (shop && shop->Model) {
        // A negative UnlockLevel means no level hands the item out, so it gets no marker here.
        for (const auto& item : shop->Inventory().Items)
            if (item && item->UnlockLevel >= 0) U.push_back(item);
        T = shop->GetCurrentUnlockableItem(Models::ItemType::Tape);
    }
    // Stands for no tape in progress: a + b stays below zero, and so matches no marker, in a world
    // of up to 100 levels.
    int32_t b = -100;
    if (T) {
        if (T->UnlockAmount > 0) {
            // Counts the markers from the current one to where the tape is won, with the current
            // level as the first step. At progress 40 and 20 a level, 60 / 20 = 3 steps, less one
            // gives 2 markers ahead; at progress 80 it gives 0, the current level itself.
            b = static_cast<int32_t>(std::floor(static_cast<float>(100 - T->UnlockProgress) / static_cast<float>(T->UnlockAmount))) - 1;
        } else {
            engine::Log::Error("item {0}: UnlockAmount must be above 0 to place it on the world strip", T->ItemName);
        }
    }

    if (LevelMarkerPrefab && LevelsContainer) {
        // A world of many levels closes the row up so it stays inside its container, clear of the
        // world icons at either end.
        float spacing = MarkerSpacing;
        // Ten levels in a container 600 wide get at most 60 each. A width of zero or less keeps
        // the authored spacing.
        if (!L.empty() && LevelsContainer->Rect().width > 0.0f)
            spacing = std::min(spacing, LevelsContainer->Rect().width / static_cast<float>(L.size()));
        for (int32_t i = 0; i < static_cast<int32_t>(L.size()); ++i) {
            engine::SceneObject* obj = engine::Instantiate(LevelMarkerPrefab, &LevelsContainer->GetTransform());
            if (!obj) break;
            auto* marker = obj->GetComponent<WorldMarker>();
            // Every copy of the prefab would fail alike, so one error is logged and the loop ends;
            // the world icons are still set.
            if (!marker) {
                engine::Log::Error("{0}: LevelMarkerPrefab has no WorldMarker", LevelMarkerPrefab->AssetPath());
                engine::Destroy(obj);
                break;
            }
            // Must come before the item calls, since it switches all item icons off.
            marker->SetStatus(i == a, i < a, L[static_cast<size_t>(i)].boss);
            // i + level - a is the marker's level number: with level 12 at index 2, marker 0 is
            // level 10 and marker 4 is level 14.
            for (const auto& item : U)
                if (item->UnlockLevel == i + level - a) marker->SetHasNewItem(item);
            // The tape earned by progress gives way to a boss, unlike the items above, which are
            // bound to a level.
            if (T && i == a + b && !L[static_cast<size_t>(i)].boss) marker->SetHasNewItem(T);
            // The strip says which levels are done: a won boss or a level whose gun or tape was
            // handed out keeps its icon, with the check over it.
            if (i < a) {
                // Comes after the items, because both calls fade only icons that are already on.
                if (GameModel && GameModel->WasRevivedPast(i + level - a)) marker->ShowRevivedPast();
                else marker->ShowDone();
            }
            engine::Transform& t = obj->GetTransform();
            // Centres the row on the container: five markers at 100 apart sit at -200, -100, 0,
            // 100 and 200. A spacing of zero or less leaves the prefab's own position.
            if (spacing > 0.0f) {
                if (auto* rect = obj->GetComponent<engine::RectTransform>())
                    rect->SetAnchoredPosition({(static_cast<float>(i) - 0.5f * static_cast<float>(L.size() - 1)) * spacing, 0.0f});
            }
            // Two yoyo loops make one pop up to 1.4 and back. The delay grows by 0.05 seconds a
            // marker, so a wave runs along the row: marker 0 starts at 1 second, marker 4 at 1.2.
            engine::TweenManager::Instance()
                .To<glm::vec3>([&t] { return t.LocalScale(); }, [&t](glm::vec3 s) { t.SetLocalScale(s); }, glm::vec3(1.4f), 0.08f)
                .SetLoops(2, engine::LoopType::Yoyo)
                .SetDelay(1.0f + 0.05f * static_cast<float>(i))
                .SetLink(engine::LinkTo(marker));
        }
    }

    const int32_t world = current->world;
    const auto& icons = levelLoader->WorldIcons;
    // An index outside the icon list leaves both sprites untouched, and an empty list never
    // reaches the modulo below.
    if (world >= 0 && world < static_cast<int32_t>(icons.size())) {
        auto icon = std::dynamic_pointer_cast<engine::Texture>(icons[static_cast<size_t>(world)]);
        // The last world wraps round to the first: with five icons, world 4 is followed by icon 0.
        // An entry that is not a texture casts to null.
        auto next = std::dynamic_pointer_cast<engine::Texture>(icons[static_cast<size_t>(world + 1) % icons.size()]);
        if (CurrentWorldSprite) CurrentWorldSprite->Sprite = icon;
        if (NextWorldSprite) NextWorldSprite->Sprite = next;
    }
}

static engine::TypeBuilder<WorldProgressBarView> g_worldProgressType =
    engine::TypeBuilder<WorldProgressBarView>("WorldProgressBarView")
        .Base<HyperView>()
        .Field("CurrentWorldSprite", &WorldProgressBarView::CurrentWorldSprite)
        .Field("NextWorldSprite", &WorldProgressBarView::NextWorldSprite)
        .Field("LevelMarkerPrefab", &WorldProgressBarView::LevelMarkerPrefab)
        .Field("CurrentLevelText", &WorldProgressBarView::CurrentLevelText)
        .Field("LevelsContainer", &WorldProgressBarView::LevelsContainer)
        .Field("NumTutorialLevels", &WorldProgressBarView::NumTutorialLevels)
        .Field("MarkerSpacing", &WorldProgressBarView::MarkerSpacing);

}  // namespace Views::WorldProgress
