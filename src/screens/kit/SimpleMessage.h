// A pop-up line of text: pops in, stays for a while or until hidden, and shrinks away.
#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "screens/kit/ProtoUIFontOptions.h"

class SimpleMessage : public engine::Component {
public:
    engine::Ref<engine::Text> _textfield;
    float _elapsedTime = 0.0f;  // seconds left before hiding

    void Show(const std::string& message, float duration, float verticalAlignment, const ProtoUIFontOptions& options);
    void ApplyOptions(const ProtoUIFontOptions& options);
    void Show(const std::string& message, float duration, float verticalAlignment);
    void Hide();

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void Find();
    engine::Tween scaleTween_;
    bool shown_ = false;  // Show came first: the first frame must not switch the text off again
};
