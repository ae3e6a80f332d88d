// The world strip on the start screen: one marker per level of the current world, showing which
// are done, which is being played, where a boss waits and where a gun or a tape skin is won, with
// the icons of this world and the next at its ends. Not shown during the tutorial levels.
#pragma once
#include <cstdint>
#include <memory>

#include "core/levels/HyperLoader.h"
#include "engine/core/Asset.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/HyperView.h"

namespace Views::WorldProgress {

class WorldProgressBarView : public HyperView {
public:
    // ---- authored ----
    engine::Ref<engine::Image> CurrentWorldSprite;
    engine::Ref<engine::Image> NextWorldSprite;
    std::shared_ptr<engine::Template> LevelMarkerPrefab;  // a WorldMarker
    engine::Ref<engine::Text> CurrentLevelText;
    engine::Ref<engine::RectTransform> LevelsContainer;
    int32_t NumTutorialLevels = 0;
    // Centre-to-centre distance of the markers laid out in a row across the container; 0 leaves
    // their placement to the marker template.
    float MarkerSpacing = 0.0f;

    // ---- found on the first frame ----
    engine::Ref<Kernel::HyperLoader> levelLoader;

    void Start() override;

protected:
    void OnShow() override;

private:
    void OnStateChanged();
    engine::ScopedConnection stateConn_;
};

}  // namespace Views::WorldProgress
