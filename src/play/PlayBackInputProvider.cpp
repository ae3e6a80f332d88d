#include "play/PlayBackInputProvider.h"

#include "engine/core/Time.h"

InputSnapshot PlayBackInputProvider::GetSnapshot(double now) const {
    if (history.empty()) return InputSnapshot{};
    const InputSnapshot* answer = &history.front();
    for (size_t i = history.size(); i-- > 0;)
        if (history[i].time > now) answer = &history[i];
    return *answer;
}

InputSnapshot PlayBackInputProvider::GetSnapshot() const { return GetSnapshot(engine::Time::TimeSinceLevelLoad()); }
