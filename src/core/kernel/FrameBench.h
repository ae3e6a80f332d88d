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
    // One frame: its wall time, its draw calls, and whether a scene was loading or unloading;
    // with a window also the time spent in the renderer and in the present, so the report says
    // where a frame goes (the rest is the game's own update).
    // The triangles drawn say what a frame asks of a GL that does vertex work on the CPU, the same
    // on any machine.
    void Add(float seconds, int drawCalls, bool switching, float renderSeconds = 0.0f, float presentSeconds = 0.0f,
             int64_t triangles = 0);
    // CPU time of the frames run since the bench started, of the whole process (every thread,
    // the software rasteriser's included) and of the main thread. On a shared machine wall time
    // says how busy the neighbours are; CPU time per frame says what the game asks of the cores.
    void AddCpu(double processSeconds, double mainThreadSeconds);
    static double ProcessCpuSeconds();
    static double ThreadCpuSeconds();
    // The report lines; empty when disabled or no frame ran.
    std::vector<std::string> Report(const std::string& tier) const;
    void Print(const std::string& tier) const;

private:
    bool enabled_ = false;
    std::vector<float> frames_;        // steady frames (no switch)
    std::vector<int> drawCalls_;
    std::vector<int64_t> triangles_;
    std::vector<float> render_, present_, rest_;  // of the steady frames
    double cpuProcess_ = 0.0, cpuMain_ = 0.0;
    int64_t cpuFrames_ = 0;
    std::vector<float> switches_;      // each switch's frames added up
    float current_ = 0.0f;
    bool inSwitch_ = false;
};

}  // namespace Kernel
