// What the player asks of the gun in his hands while a strip is pulled out: turn the tape wheel by
// the pulled length. The gun model implements it; a player without a gun simply has none.
#pragma once

class ITapeGun {
public:
    virtual ~ITapeGun() = default;
    // Previous drag length minus the new one (negative while the strip grows).
    virtual void Rotate(float usedDistance) = 0;
};
