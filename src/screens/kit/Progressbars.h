// The kit's progress bars: a common SetValue, a bar made of several images that fill one after
// another in proportion to their widths, and the level progress widget (a bar and a level title)
// that animates between values.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class ProgressbarBase : public engine::Component {
public:
    virtual void SetValue(float v) = 0;

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

class MultiImageProgressbar : public ProgressbarBase {
public:
    std::vector<engine::Ref<engine::Image>> images;  // in filling order
    float _totalWidth = 0.0f;

    void Start() override;
    void SetValue(float v) override;
};

class LevelProgress : public engine::Component {
public:
    engine::Ref<ProgressbarBase> progressbar;
    engine::Ref<engine::Text> levelText;
    float _lastValue = 0.0f;

    void SetProgress01(float value, bool instant);
    void SetLevel(int32_t value);

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Tween tween_;
};
