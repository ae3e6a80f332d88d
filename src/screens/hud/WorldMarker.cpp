/*
 * Builds a marker's look by switching its images on and off, with no other record of its status.
 * The calls build on each other: SetStatus lays the base, SetHasNewItem puts an item over it, and
 * ShowDone or ShowRevivedPast then fades whatever icon is on. Start reads the enabled pins, so the
 * look has to be set by then.
 */
#include "screens/hud/WorldMarker.h"

#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

namespace Views::WorldProgress {

// Writes every image, which also wipes an item set earlier; call it before SetHasNewItem. The boss
// icon is independent of the other flags and can stand beside Future, Current or Completed.
void WorldMarker::SetStatus(bool active, bool finished, bool isBoss) {
    Set(Tape, false);
    Set(TapePin, false);
    Set(Gun, false);
    Set(GunPin, false);
    Set(BossPin, false);
    Set(Boss, isBoss);
    Set(Future, !active && !finished);
    Set(Current, active);
    Set(CurrentPin, active);
    Set(Completed, finished);
    Set(Skipped, false);
}

void WorldMarker::SetHasNewItem(const std::shared_ptr<Models::ItemModel>& item, bool hidePin) {
    if (!item) return;
    // Read before Current is switched off below; read later, it would be false for the current
    // level too and put an item pin next to CurrentPin, which stays on.
    bool pin = !On(Current) && !hidePin;
    if (item->Type == Models::ItemType::Gun) {
        Set(Gun, true);
        // Any type other than Gun is drawn as a tape.
        Set(GunPin, pin);
    } else {
        Set(Tape, true);
        Set(TapePin, pin);
    }
    // The item's icon takes the place of the status image. Boss is left as it was.
    Set(Future, false);
    Set(Current, false);
    Set(Completed, false);
}

void WorldMarker::ShowRevivedPast() {
    // Run first for the faded icon, the hidden pins and the check's final layout, which the skip
    // mark then copies.
    ShowDone();
    if (!Skipped) return;  // a marker without the mark keeps the check rather than show nothing
    Set(Completed, false);
    Set(Skipped, true);
    if (Completed) {
        // The check is disabled by now but its transform still holds the layout: the corner badge
        // over an icon, or its authored place without one.
        Skipped->GetTransform().SetLocalScale(Completed->GetTransform().LocalScale());
        auto* from = Completed->GetComponent<engine::RectTransform>();
        auto* to = Skipped->GetComponent<engine::RectTransform>();
        if (from && to) to->SetAnchoredPosition(from->AnchoredPosition());
    }
}

void WorldMarker::ShowDone() {
    constexpr float kFadedIcon = 0.6f;
    Set(TapePin, false);
    Set(GunPin, false);
    Set(BossPin, false);
    Set(Completed, true);
    bool icon = false;
    // Only an enabled icon is faded and counted; if none is on, the check keeps its size and
    // place.
    for (const engine::Ref<engine::Image>& i : {Tape, Gun, Boss})
        if (On(i)) {
            i->SetAlpha(kFadedIcon);
            icon = true;
        }
    // Over an icon the check is a badge in its lower right corner, so both read.
    if (icon && Completed) {
        Completed->GetTransform().SetLocalScale(glm::vec3(0.55f));
        if (auto* rect = Completed->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({30.0f, -30.0f});
    }
}

void WorldMarker::Start() {
    engine::Transform* parent = GetTransform().Parent();
    // A gun pin clears the tape pins of the markers on either side, so the pins don't crowd each
    // other.
    if (On(GunPin) && parent) {
        const auto& siblings = parent->Children();
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i] != &GetTransform()) continue;
            // For the first child, i - 1 wraps round to the largest size_t, and the range test
            // below drops it like an index past the end.
            for (size_t n : {i - 1, i + 1}) {
                if (n >= siblings.size()) continue;
                if (auto* m = siblings[n]->GetSceneObject()->GetComponent<WorldMarker>()) Set(m->TapePin, false);
            }
            break;
        }
    }
    if (On(CurrentPin)) {
        engine::Transform& pin = CurrentPin->GetTransform();
        // The target is an offset: a pin at height 40 swings between 40 and 50, 0.34 seconds each
        // way, without end. Both lambdas hold the pin's transform by reference, hence the link to
        // the pin.
        bob_ = engine::TweenManager::Instance()
                   .To<glm::vec3>([&pin] { return pin.LocalPosition(); }, [&pin](glm::vec3 p) { pin.SetLocalPosition(p); },
                                  glm::vec3(0.0f, 10.0f, 0.0f), 0.34f)
                   .SetRelative(true)
                   .SetLoops(-1, engine::LoopType::Yoyo)
                   .SetEase(engine::EaseType::OutCubic)
                   .SetLink(engine::LinkTo(CurrentPin.Get()));
    }
}

static engine::TypeBuilder<WorldMarker> g_worldMarkerType = engine::TypeBuilder<WorldMarker>("WorldMarker")
                                                                .Base<engine::Component>()
                                                                .Field("Future", &WorldMarker::Future)
                                                                .Field("Current", &WorldMarker::Current)
                                                                .Field("CurrentPin", &WorldMarker::CurrentPin)
                                                                .Field("Completed", &WorldMarker::Completed)
                                                                .Field("Tape", &WorldMarker::Tape)
                                                                .Field("TapePin", &WorldMarker::TapePin)
                                                                .Field("Gun", &WorldMarker::Gun)
                                                                .Field("GunPin", &WorldMarker::GunPin)
                                                                .Field("Boss", &WorldMarker::Boss)
                                                                .Field("BossPin", &WorldMarker::BossPin)
                                                                .Field("Skipped", &WorldMarker::Skipped);

}  // namespace Views::WorldProgress
