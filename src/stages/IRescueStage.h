// A rescue stop as the level-wide celebration sees it: its completion is only worth confetti when
// the player agreed to help (and watched the video). The rescue stage implements it.
#pragma once

class IRescueStage {
public:
    virtual ~IRescueStage() = default;
    virtual bool AgreedToHelp() const = 0;
};
