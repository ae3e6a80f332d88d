/*
 * Decides whether a single move reaches a trigger, and adds, finds and re-arms the triggers a
 * group stores. Crosses tests only position and direction; it ignores Enabled and the fired state.
 */
#include "engine/spline/SplineTrigger.h"

namespace engine {

bool SplineTrigger::Crosses(double from, double to, bool includeStart) const {
    if (to > from) {
        if (Type == SplineTriggerType::Backward) return false;
        // A move from 0.2 to 0.5 reaches a trigger at 0.5; the next, from 0.5 to 0.8, does not
        // unless includeStart is set.
        return Percent <= to && (Percent > from || (includeStart && Percent == from));
    }
    if (to < from) {
        if (Type == SplineTriggerType::Forward) return false;
        return Percent >= to && (Percent < from || (includeStart && Percent == from));
    }
    return false;
}

SplineTrigger& SplineTriggerGroup::AddTrigger(std::string name, double percent, std::function<void()> onCross,
                                              SplineTriggerType type, bool fireOnce) {
    SplineTrigger t;
    t.Name = std::move(name);
    t.Percent = percent < 0.0 ? 0.0 : (percent > 1.0 ? 1.0 : percent);
    t.Type = type;
    t.FireOnce = fireOnce;
    t.OnCross = std::move(onCross);
    Triggers.push_back(std::move(t));
    return Triggers.back();
}

SplineTrigger* SplineTriggerGroup::Find(const std::string& name) {
    for (SplineTrigger& t : Triggers) {
        // With duplicate names, the first in the list wins.
        if (t.Name == name) return &t;
    }
    return nullptr;
}

void SplineTriggerGroup::ResetAll() {
    for (SplineTrigger& t : Triggers) t.Reset();
}

}  // namespace engine
