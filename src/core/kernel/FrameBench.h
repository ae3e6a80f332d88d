// What `--bench FRAMES` prints at the end of a run: frame-time percentiles, draw calls per frame,
// the worst and median level switch (the frames a scene load or unload spans, added up) and the
// picture quality tier, so a machine's figures can be read and compared from one command.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Kernel {

class FrameBench {
public:
    explicit FrameBench(int64_t frames);  // <= 0: records nothing, prints nothing
    bool Enabled() const { return enabled_; }
    // One frame: its wall time, its draw calls, and whether a scene was loading or unloading.
    void Add(float seconds, int drawCalls, bool switching);
    // The report lines; empty when disabled or no frame ran.
    std::vector<std::string> Report(const std::string& tier) const;
    void Print(const std::string& tier) const;

private:
    bool enabled_ = false;
    std::vector<float> frames_;        // steady frames (no switch)
    std::vector<int> drawCalls_;
    std::vector<float> switches_;      // each switch's frames added up
    float current_ = 0.0f;
    bool inSwitch_ = false;
};

}  // namespace Kernel
