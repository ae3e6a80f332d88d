// The level's applause: each completed stop that asks for it gets confetti and a praise text that
// hops up and vanishes; the last stop of the level adds the confetti and win sounds. One per level.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
class ParticleSystem;
class Text;
}  // namespace engine
class Stage;

class StageFinished : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> fx;
    std::vector<std::string> strings;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::AudioSource> fxAudioSource;
    std::shared_ptr<engine::AudioClip> confettiSound;
    std::shared_ptr<engine::AudioClip> winSound;

    void OnStageComplete(Stage* stage);
    size_t StageCount() const { return _stages.size(); }

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void PlayWinSounds();
    void Celebrate();

    glm::vec3 _startPos{0.0f};
    std::vector<engine::Ref<Stage>> _stages;
    std::vector<engine::ScopedConnection> connections_;
};
