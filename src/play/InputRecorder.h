// Records the pointer frame by frame into an input history for later playback. Recording is a
// development tool: outside a recording run (the --record switch) the recorder removes itself.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "play/InputHistory.h"

class InputRecorder : public engine::Component {
public:
    enum class InputRecorderMode : int32_t { Record = 0, Play = 1 };

    std::shared_ptr<InputHistory> SaveFile;
    float duration = 0.0f;
    InputRecorderMode Mode = InputRecorderMode::Record;
    std::vector<InputSnapshot> history;

    // Set by the executable for a recording run; otherwise a recorder destroys itself when created.
    static inline bool RecordingAllowed = false;
    // Where Save() writes; empty: the history's own save file.
    std::string SavePath;

    InputRecorder() { history.reserve(1800); }
    void Awake() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    bool Save();
};
