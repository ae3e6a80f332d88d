// Plays a recorded session back through the input-source calls: pointer queries answer from the
// snapshot for the current time since level load; keys stay live.
#pragma once
#include <vector>

#include "play/IInputProvider.h"
#include "play/InputSnapshot.h"

class PlayBackInputProvider : public IInputProvider {
public:
    std::vector<InputSnapshot> history;

    PlayBackInputProvider() = default;
    explicit PlayBackInputProvider(std::vector<InputSnapshot> h) : history(std::move(h)) {}

    // The earliest snapshot later than `now`; the first once the recording is exhausted; an idle
    // pointer for an empty recording.
    InputSnapshot GetSnapshot(double now) const;
    InputSnapshot GetSnapshot() const;

    glm::vec3 mousePosition() override { return GetSnapshot().inputPosition; }
    bool GetMouseButtonUp(int) override { return GetSnapshot().inputUp; }
    bool GetMouseButton(int) override { return GetSnapshot().inputHeldDown; }
    bool GetMouseButtonDown(int) override { return GetSnapshot().inputDown; }
    bool GetKeyDown(engine::Key key) override { return engine::Input::GetKeyDown(key); }
    bool GetKeyUp(engine::Key key) override { return engine::Input::GetKeyUp(key); }
};
