/*
 * Switches hint objects on and off, and puts up a snap count as a fresh copy of a template. The
 * copy is remembered in last_, which lets the next call remove it.
 */
#include "stages/SnapSigns.h"

#include <algorithm>

#include "enemies/DamagePopup.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

void SnapSigns::SetHints(const std::vector<engine::Ref<engine::SceneObject>>& hints, bool shown) {
    for (const auto& h : hints)
        if (h) h->SetActive(shown);
}

void SnapSigns::ShowCount(const std::shared_ptr<engine::Template>& popup, engine::Transform* parent, const glm::vec3& at, int32_t snaps,
                          int32_t of, const std::string& owner) {
    if (!popup) return;
    // The count before this one goes at once, so two counts never stand over each other.
    if (engine::SceneObject* previous = last_.Get()) engine::Destroy(previous);
    engine::SceneObject* copy = engine::Instantiate(popup, parent);
    if (!copy) return;
    last_ = copy;
    copy->GetTransform().SetPosition(at);
    // The total is raised to the count when strips overshoot it: 4 snaps of 3 read "4/4".
    if (auto* p = copy->GetComponent<DamagePopup>())
        p->Show(std::to_string(snaps) + "/" + std::to_string(std::max(of, snaps)));
    else
        engine::Log::Error("{0}: its SnapPopup template has no DamagePopup; no snap count", owner);
    // Switched on last, when its place and text are already set.
    copy->SetActive(true);
}
