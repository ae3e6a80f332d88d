// The in-level progress bar: fills as the level's stages are completed, with a marker riding on
// the fill's edge and the level number and the next one at its ends. Shown while playing from the
// second level on.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/HyperView.h"

class HyperProgressBar : public HyperView {
public:
    // ---- authored ----
    engine::Ref<engine::Image> ValueSprite;     // the bar, a filled image
    engine::Ref<engine::Image> VerticalSprite;  // the marker travelling along it
    engine::Ref<engine::Text> CurrentLevelText;
    engine::Ref<engine::Text> NextLevelText;

    glm::vec3 verticalStartPos{0.0f};
    engine::Tween tween;

    void SetValue(float v);
    void SetValueNow(float v);
    void SetLevel(int32_t level);

    void Start() override;

private:
    void OnProgressChanged();
    void OnStateChanged();
    void OnLevelChanged();
    float Fill() const;
    engine::ScopedConnection progressConn_, stateConn_, levelConn_;
};
