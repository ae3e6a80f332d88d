// The prototyping kit's screens: plain objects shown and hidden by activating themselves. The fail
// screen carries a reason line, the success screen the level title.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

class ScreenBase : public engine::Component {
public:
    virtual void Show();
    virtual void Hide();

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

class ScreenFail : public ScreenBase {
public:
    engine::Ref<engine::Text> reasonText;
    using ScreenBase::Show;
    void Show(const std::string& reason);
};

class ScreenSuccess : public ScreenBase {
public:
    engine::Ref<engine::Text> levelText;
    using ScreenBase::Show;
    void Show(int32_t level);
};
