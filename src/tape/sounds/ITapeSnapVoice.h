// Whatever makes the sound of a strip slapping onto an object: the object's own obstacle sound, or
// the strip's own voice for bodies that have none. The voice limits its own repeats.
#pragma once

class ITapeSnapVoice {
public:
    virtual ~ITapeSnapVoice() = default;
    virtual void SnapTape() = 0;
};
