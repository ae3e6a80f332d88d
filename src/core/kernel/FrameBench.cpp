/*
 * Collects timings frame by frame and turns them into text lines at the end of a run. Add sends a
 * frame either to the steady lists or, while a scene switches, to a running sum that the next
 * steady frame closes into one switch. AddCpu keeps separate sums with their own frame count.
 * Report derives percentiles and averages from these without changing them, and Print writes its
 * lines to standard output.
 */
#include "core/kernel/FrameBench.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace Kernel {

namespace {

// Sorts its own copy, leaving the caller's list as recorded, and picks the nearest rank. With 10
// values, p = 0.5 gives 0.5 * 9 + 0.5 = 5, the sixth smallest, so an even count yields the upper
// middle value; an empty list gives zero.
template <class T> T Percentile(std::vector<T> v, double p) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

std::string Ms(float seconds) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", static_cast<double>(seconds) * 1000.0);
    return b;
}

}  // namespace

FrameBench::FrameBench(int64_t frames) : enabled_(frames > 0) {
    // The return keeps a negative count out of the size_t casts. Reserving up front means that
    // recording the expected number of frames does not reallocate in mid-measurement.
    if (!enabled_) return;
    frames_.reserve(static_cast<size_t>(frames));
    drawCalls_.reserve(static_cast<size_t>(frames));
    triangles_.reserve(static_cast<size_t>(frames));
    render_.reserve(static_cast<size_t>(frames));
    present_.reserve(static_cast<size_t>(frames));
    rest_.reserve(static_cast<size_t>(frames));
}

void FrameBench::Add(float seconds, int drawCalls, bool switching, float renderSeconds, float presentSeconds, int64_t triangles) {
    if (!enabled_) return;
    // Switch frames of 0.1 s and 0.2 s followed by a steady one give one switch of 0.3 s; two
    // switches with no steady frame between them count as one.
    if (switching) {
        current_ += seconds;
        inSwitch_ = true;
        return;
    }
    if (inSwitch_) {
        switches_.push_back(current_);
        current_ = 0.0f;
        inSwitch_ = false;
    }
    frames_.push_back(seconds);
    drawCalls_.push_back(drawCalls);
    triangles_.push_back(triangles);
    render_.push_back(renderSeconds);
    present_.push_back(presentSeconds);
    // The six lists grow together, one entry per steady frame. The clamp holds the rest at zero
    // when the two parts measure longer than the whole frame.
    rest_.push_back(std::max(0.0f, seconds - renderSeconds - presentSeconds));
}

void FrameBench::AddCpu(double processSeconds, double mainThreadSeconds) {
    if (!enabled_) return;
    // Each call counts as one frame, so it must be given that frame's CPU time and not a running
    // total.
    cpuProcess_ += processSeconds;
    cpuMain_ += mainThreadSeconds;
    ++cpuFrames_;
}

namespace {
double Clock(clockid_t id) {
    timespec t{};
    if (clock_gettime(id, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
}  // namespace

double FrameBench::ProcessCpuSeconds() { return Clock(CLOCK_PROCESS_CPUTIME_ID); }
// Reads the clock of the calling thread, so a figure for the main thread must be taken on it.
double FrameBench::ThreadCpuSeconds() { return Clock(CLOCK_THREAD_CPUTIME_ID); }

std::vector<std::string> FrameBench::Report(const std::string& tier) const {
    std::vector<std::string> out;
    if (!enabled_ || (frames_.empty() && switches_.empty() && !inSwitch_)) return out;
    std::vector<float> switches = switches_;
    // A run that ends in the middle of a switch still reports it; the local copy lets this const
    // method add it.
    if (inSwitch_) switches.push_back(current_);
    const float p50 = Percentile(frames_, 0.5);
    char line[256];
    std::snprintf(line, sizeof line, "bench frames=%zu p50=%sms p90=%sms p99=%sms max=%sms fps_p50=%.1f", frames_.size(), Ms(p50).c_str(),
                  Ms(Percentile(frames_, 0.9)).c_str(), Ms(Percentile(frames_, 0.99)).c_str(),
                  Ms(frames_.empty() ? 0.0f : *std::max_element(frames_.begin(), frames_.end())).c_str(),
                  p50 > 0.0f ? 1.0 / static_cast<double>(p50) : 0.0);
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "bench draw_calls_p50=%d draw_calls_max=%d", Percentile(drawCalls_, 0.5),
                  drawCalls_.empty() ? 0 : *std::max_element(drawCalls_.begin(), drawCalls_.end()));
    out.emplace_back(line);
    if (std::any_of(triangles_.begin(), triangles_.end(), [](int64_t t) { return t > 0; })) {
        std::snprintf(line, sizeof line, "bench triangles_p50=%lld triangles_max=%lld", static_cast<long long>(Percentile(triangles_, 0.5)),
                      static_cast<long long>(*std::max_element(triangles_.begin(), triangles_.end())));
        out.emplace_back(line);
    }
    // Without present times there is no split to show. The three medians are taken separately, so
    // they need not add up to p50.
    if (std::any_of(present_.begin(), present_.end(), [](float s) { return s > 0.0f; })) {
        std::snprintf(line, sizeof line, "bench split_p50 render=%sms present=%sms rest=%sms", Ms(Percentile(render_, 0.5)).c_str(),
                      Ms(Percentile(present_, 0.5)).c_str(), Ms(Percentile(rest_, 0.5)).c_str());
        out.emplace_back(line);
    }
    if (cpuFrames_ > 0) {
        std::snprintf(line, sizeof line, "bench cpu_per_frame process=%sms main_thread=%sms",
                      Ms(static_cast<float>(cpuProcess_ / static_cast<double>(cpuFrames_))).c_str(),
                      Ms(static_cast<float>(cpuMain_ / static_cast<double>(cpuFrames_))).c_str());
        out.emplace_back(line);
    }
    std::snprintf(line, sizeof line, "bench level_switches=%zu switch_p50=%sms switch_max=%sms", switches.size(),
                  Ms(Percentile(switches, 0.5)).c_str(), Ms(switches.empty() ? 0.0f : *std::max_element(switches.begin(), switches.end())).c_str());
    out.emplace_back(line);
    out.push_back("bench quality_tier=" + tier);
    return out;
}

void FrameBench::Print(const std::string& tier) const {
    for (const std::string& l : Report(tier)) std::printf("%s\n", l.c_str());
    std::fflush(stdout);
}

}  // namespace Kernel
