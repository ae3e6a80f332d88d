// A short scale pulse: grows to bumpScale over the first half of bumpDuration and settles back
// over the second. The kit's coin counter pulses with it whenever coins arrive.
#pragma once
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

class Bumpable : public engine::Component {
public:
    float bumpScale = 1.25f;
    float bumpDuration = 0.2f;
    glm::vec3 _startScale{1.0f};
    glm::vec3 _maxScale{1.25f};
    float _countdown = 0.0f;

    void Bump();

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

class CoinCounter : public Bumpable {
public:
    engine::Ref<engine::Text> currencyText;
    float _value = 0.0f;

    void SetValue(float v);
    void SetValue(float v, bool bump);
};
