// One marker of the world strip on the start screen: a level still to come, the current one
// (with a bobbing pin), a completed one, one passed by a revive instead of won, a boss, or a level
// where a gun or a tape skin is won.
// Its look is the set of its images that are enabled.
#pragma once
#include <memory>

#include "economy/models/ItemModel.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace Views::WorldProgress {

class WorldMarker : public engine::Component {
public:
    engine::Ref<engine::Image> Future, Current, CurrentPin, Completed, Tape, TapePin, Gun, GunPin, Boss, BossPin;
    engine::Ref<engine::Image> Skipped;  // the grey skip mark that stands for the check of a level revived past

    void SetStatus(bool active, bool finished, bool isBoss = false);
    void SetHasNewItem(const std::shared_ptr<Models::ItemModel>& item, bool hidePin = false);
    // A level already behind the player keeps its boss, gun or tape icon, faded, with the done
    // check as a badge on it, and points no pin at anything.
    void ShowDone();
    // The same for a level the player was revived past: the skip mark instead of the check, which
    // only a win earns.
    void ShowRevivedPast();

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    static bool On(const engine::Ref<engine::Image>& img) { return img && img->Enabled(); }
    static void Set(const engine::Ref<engine::Image>& img, bool on) {
        if (img) img->SetEnabled(on);
    }

private:
    engine::Tween bob_;
};

}  // namespace Views::WorldProgress
