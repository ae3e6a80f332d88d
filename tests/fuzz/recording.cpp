// Recorded input given to --replay, read and played back over its whole length.
#include "FuzzSupport.h"
#include "core/kernel/SaveMeEx.h"
#include "play/InputHistory.h"
#include "play/PlayBackInputProvider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    InputHistory recording;
    if (!Kernel::SaveMeEx::LoadFromText(recording, fuzz::Text(data, size), "recording.json", nullptr, /*savedOnly*/ false)) return 0;
    PlayBackInputProvider playback(recording.history);
    for (double t : {-1.0, 0.0, 0.5, 1e9, static_cast<double>(recording.duration)}) playback.GetSnapshot(t);
    for (const InputSnapshot& s : recording.history) playback.GetSnapshot(s.time);
    return 0;
}
