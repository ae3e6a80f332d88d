/*
 * Turns the tape wheel and dresses the roll in the selected tape's material. Rotate only moves a
 * target angle; Update then eases the wheel towards it frame by frame. Skins reach SetTape along
 * two paths: Start applies the current selection, and the inventory event subscribed in Awake
 * applies later ones.
 */
#include "tape/gun/TapeGun.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "core/controllers/GameController.h"
#include "economy/controllers/ShopController.h"
#include "economy/models/ItemModel.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace Gun {

static engine::TypeBuilder<TapeGun> reg_ = engine::TypeBuilder<TapeGun>("TapeGun")
                                               .Base<engine::Component>()
                                               .Field("TapeWheel", &TapeGun::TapeWheel)
                                               .Field("RotationSpeed", &TapeGun::RotationSpeed)
                                               .Field("Skinable", &TapeGun::Skinable);

void TapeGun::Awake() {
    // Start from the wheel's authored pose, so a wheel modelled at an angle does not swing to zero.
    if (TapeWheel) targetWheelRotation = TapeWheel->GetTransform().LocalEulerAngles();
    _shopController = engine::FindObjectOfType<Controllers::ShopController>();
    if (!_shopController || !_shopController->Model) {
        engine::Log::Warning("TapeGun {0}: no shop controller with an inventory (a gun shown outside the game); the roll keeps its authored skin", GetName());
        return;
    }
    engine::Ref<TapeGun> self(this);
    itemSelected_ = _shopController->Inventory().ItemSelectedEvent.Subscribe([self](std::shared_ptr<Models::ItemModel> item) {
        if (self) self->ModelOnItemSelectedEvent(item);
    });
}

void TapeGun::Start() {
    const Models::GameModel* game = nullptr;
    // With neither controller available, game stays null and the object keeps its active state.
    if (_shopController) game = &_shopController->Game();
    else if (auto gc = engine::FindObjectOfType<Controllers::GameController>(); gc && gc->GameModelAsset()) game = &gc->GameModel();
    // The very first level is the tutorial: the hero's hands stay empty there.
    if (game) GetSceneObject()->SetActive(game->Level > 0);
    // The event reports changes only, so the tape already selected has to be fetched here once.
    if (_shopController && _shopController->Model) SetTape(_shopController->GetSelectedTape());
}

void TapeGun::OnDestroy() { itemSelected_.Disconnect(); }

void TapeGun::ModelOnItemSelectedEvent(const std::shared_ptr<Models::ItemModel>& item) {
    // Gun selections are the gun picker's: it replaces this whole model.
    if (item && item->Type == Models::ItemType::Tape) SetTape(item);
}

// Swaps the shared material on Skinable. A null tape or an unset Skinable is ignored quietly,
// while a tape without a gun material is logged and leaves the roll as it was.
void TapeGun::SetTape(const std::shared_ptr<Models::ItemModel>& tape) {
    if (!tape || !Skinable) return;
    if (!tape->SkinGunMaterial) {
        engine::Log::Error("TapeGun {0}: tape skin {1} has no SkinGunMaterial; the roll keeps its look", GetName(), tape->GetName());
        return;
    }
    Skinable->SetSharedMaterial(tape->SkinGunMaterial);
}

// Sets the target ahead of the wheel's present angle, not of the old target, so repeated calls do
// not pile up turns. With RotationSpeed 600, usedDistance 2 and a 0.02 s frame the target lies 24
// degrees ahead; a negative distance turns the wheel back.
void TapeGun::Rotate(float usedDistance) {
    if (!TapeWheel) return;
    glm::vec3 e = TapeWheel->GetTransform().LocalEulerAngles();
    e.z += engine::Time::DeltaTime() * RotationSpeed * usedDistance;
    targetWheelRotation = e;
}

void TapeGun::Update() {
    if (!TapeWheel) return;
    engine::Transform& t = TapeWheel->GetTransform();
    // Share of the remaining turn covered this frame: 0.2 at 0.02 s. The clamp makes frames of 0.1
    // s or longer land on the target instead of overshooting it.
    const float k = std::clamp(engine::Time::DeltaTime() * 10.0f, 0.0f, 1.0f);
    glm::quat from = t.LocalRotation();
    glm::quat to = engine::Math::Euler(targetWheelRotation);
    // Normalised linear blend along the shorter arc.
    if (glm::dot(from, to) < 0.0f) to = -to;
    // The weighted sum of two different unit quaternions is shorter than one, hence the normalize
    // before it is stored.
    glm::quat q = from * (1.0f - k) + to * k;
    t.SetLocalRotation(glm::normalize(q));
}

}  // namespace Gun
