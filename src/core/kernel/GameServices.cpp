#include "core/kernel/GameServices.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/App.h"
#include "engine/input/InputSubsystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDraw.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "play/InputManager.h"

namespace Kernel {

GameServices GameServices::Start(const GameServicesConfig& config) {
    GameServices s;
    // The screens are laid out for a portrait phone: on any other window they keep to a centred
    // portrait play area and show all of their reference screen inside it.
    engine::Canvas::DefaultFit = {engine::CanvasScreenMatchMode::Expand, 9.0f / 16.0f};
    engine::InputSubsystem::Ensure();
    engine::TweenSubsystem::Ensure();
    engine::PhysicsWorld::Get();
    // The window comes before any scene so the renderer has its context when meshes are made.
    if (config.window) {
        s.window = engine::Window::Create(config.windowConfig, s.windowError);
        if (s.window) s.renderer = engine::App::Current()->GetSubsystem<engine::Renderer>();
        if (config.sound) engine::AudioSystem::Ensure();
    }
    engine::UiSystem::Ensure();
    if (s.renderer) {
        s.renderer->AddOverlayCallback([](engine::IUiPainter& painter) {
            if (auto* ui = engine::UiSystem::Current()) ui->Draw(painter);
        });
    }
    InputManager::Init();
    return s;
}

}  // namespace Kernel
