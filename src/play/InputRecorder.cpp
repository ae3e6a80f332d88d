/*
 * Gathers one pointer sample per update in memory while in Record mode, and hands the whole list
 * to SaveFile only when Save() is called.
 */
#include "play/InputRecorder.h"

#include "core/kernel/SaveMeEx.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "play/InputManager.h"

static engine::TypeBuilder<InputRecorder> reg_ = engine::TypeBuilder<InputRecorder>("InputRecorder")
                                                     .Base<engine::Component>()
                                                     .Field("SaveFile", &InputRecorder::SaveFile)
                                                     .Field("Mode", &InputRecorder::Mode);

void InputRecorder::Awake() {
    // The flag has to be set before the recorder awakes; the whole scene object goes, not just
    // this component.
    if (RecordingAllowed) return;
    engine::Log::Info("Destroy InputRecorder since it is not an editor mode.");
    engine::Destroy(GetSceneObject());
}

void InputRecorder::Update() {
    duration += engine::Time::DeltaTime();
    if (Mode != InputRecorderMode::Record) return;
    IInputProvider& in = *InputManager::Provider;
    InputSnapshot s;
    // The same clock as the playback lookup, so a saved time can be compared with it directly.
    s.time = static_cast<float>(engine::Time::TimeSinceLevelLoad());
    s.inputHeldDown = in.GetMouseButton(0);
    s.inputUp = in.GetMouseButtonUp(0);
    s.inputDown = in.GetMouseButtonDown(0);
    s.inputPosition = in.mousePosition();
    history.push_back(s);
}

bool InputRecorder::Save() {
    if (!SaveFile) {
        engine::Log::Error("{0}: InputRecorder has no SaveFile; the recording is not saved", GetName());
        return false;
    }
    SaveFile->history = history;
    // The last snapshot's time, not this component's own running duration, which also advances in
    // Play mode.
    SaveFile->duration = history.empty() ? 0.0f : history.back().time;
    return SavePath.empty() ? Kernel::SaveMeEx::SaveMeDeep(*SaveFile) : Kernel::SaveMeEx::SaveMeDeep(*SaveFile, SavePath);
}
