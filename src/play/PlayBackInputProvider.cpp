#include "play/PlayBackInputProvider.h"

#include "engine/core/Time.h"

InputSnapshot PlayBackInputProvider::GetSnapshot(double now) const {
    if (history.empty()) return InputSnapshot{};
    // Times are recorded as floats; compare as floats so a recorded frame matches its own time.
    const float t = static_cast<float>(now);
    const InputSnapshot* answer = &history.front();
    for (size_t i = history.size(); i-- > 0;)
        if (history[i].time > t) answer = &history[i];
    return *answer;
}

InputSnapshot PlayBackInputProvider::GetSnapshot() const { return GetSnapshot(engine::Time::TimeSinceLevelLoad()); }
