// Triggers along a path: named points at a percentage of the path that fire a callback when a
// follower crosses them (the level's stage triggers are forward-only, fire-once triggers). Groups
// hold triggers and can be switched off as a whole.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class SplineTriggerType : uint8_t {
    Forward,   // fires when crossed moving toward the end of the path
    Backward,  // fires when crossed moving toward the start
    Double,    // fires either way
};

struct SplineTrigger {
    std::string Name;
    double Percent = 0.0;
    SplineTriggerType Type = SplineTriggerType::Forward;
    bool FireOnce = true;  // once fired it stays fired until Reset()
    bool Enabled = true;
    std::function<void()> OnCross;

    bool HasFired() const { return fired_; }
    void Reset() { fired_ = false; }

    // Whether a move from `from` to `to` reaches this trigger in a direction it fires for. A move
    // covers (from, to]: a trigger exactly where a step ends fires in that step, not again in the
    // next. `includeStart` also counts a trigger exactly at `from` (for a move that starts at the
    // very start of the path, where no step came before).
    bool Crosses(double from, double to, bool includeStart) const;

private:
    friend class SplineTriggerGroup;
    friend class PathSpline;
    bool fired_ = false;
};

class SplineTriggerGroup {
public:
    SplineTriggerGroup() = default;
    explicit SplineTriggerGroup(std::string name) : Name(std::move(name)) {}

    std::string Name;
    bool Enabled = true;
    std::vector<SplineTrigger> Triggers;

    // Adds a trigger; the reference stays valid until the next trigger is added to this group.
    SplineTrigger& AddTrigger(std::string name, double percent, std::function<void()> onCross,
                              SplineTriggerType type = SplineTriggerType::Forward, bool fireOnce = true);
    SplineTrigger* Find(const std::string& name);
    void ResetAll();
};

// One trigger fired by a move, as reported back to the mover.
struct SplineTriggerHit {
    size_t Group = 0;
    size_t Index = 0;
    double Percent = 0.0;
    std::string Name;
};

}  // namespace engine
