// A rescue stop's machine as a player sees it: whether it still runs, and where a strip would
// pin it (a part of the machine and the anchor nearest to it). The machine stages implement it;
// the bot aims its strips with it.
#pragma once
#include <glm/glm.hpp>

class IRescueHazard {
public:
    virtual ~IRescueHazard() = default;
    // Snaps still count.
    virtual bool HazardRunning() const = 0;
    // A part of the machine to tape and the anchor to tape it to; false when there is none.
    virtual bool SnapTarget(glm::vec3& part, glm::vec3& anchor) const = 0;
};
