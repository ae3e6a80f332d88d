#include "engine/render/QualityLadder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Frames judged at once: about a second at the target rate, and never much more than a second
// of wall time, so a machine far too slow for the top rung finds its own within a few seconds.
constexpr size_t kWindow = 60;
constexpr size_t kMinWindow = 10;
constexpr float kWindowSeconds = 1.0f;
// After a change or a level switch: this many frames are not judged, or half a second of them
// (the first frames after a change compile programs and are long for that alone).
constexpr int kSettleFrames = 30;
constexpr int kMinSettleFrames = 3;
constexpr float kSettleSeconds = 0.5f;
// A window whose median is this far over the budget steps down; this far under steps up.
constexpr float kSlow = 1.08f;
constexpr float kFast = 0.6f;
// A rung down whose frames would still be this many times the slow line is passed by.
constexpr float kPassBy = 1.5f;
// A rung up must be expected to stay this far inside the budget, by its cost over this rung.
constexpr float kClimbFits = 0.8f;
// A climb that has held this many judgements (about a minute) proved itself.
constexpr int kHoldWindows = 60;
}  // namespace

const std::vector<QualityTier>& QualityLadder::Tiers() {
    static const std::vector<QualityTier> tiers = {
        // Costs from the heaviest level on llvmpipe with two cores: high ~1.2x medium, medium
        // ~2x low, low ~2.4-2.9x lowest.
        {"high", 2048, true, 1.0f, 1.0f, true, 1.0f, false, 5.8f},
        {"medium", 1024, true, 1.0f, 1.0f, true, 1.0f, false, 4.8f},
        {"low", 1024, false, 0.75f, 0.75f, true, 0.6f, true, 2.4f},
        {"lowest", 0, false, 0.5f, 0.5f, false, 0.35f, true, 1.0f},
    };
    return tiers;
}

int QualityLadder::Find(const std::string& name) {
    const auto& t = Tiers();
    for (size_t i = 0; i < t.size(); ++i)
        if (name == t[i].name) return static_cast<int>(i);
    return -1;
}

QualityLadder::QualityLadder(Renderer* renderer, float targetFps) : renderer_(renderer) {
    budget_ = 1.0f / std::max(targetFps, 1.0f);
    window_.reserve(kWindow);
    Apply("start");
}

void QualityLadder::Fix(int tier) {
    tier_ = std::clamp(tier, 0, static_cast<int>(Tiers().size()) - 1);
    fixed_ = true;
    Apply("fixed");
}

void QualityLadder::Resume(int tier) {
    if (fixed_ || tier <= 0 || tier >= static_cast<int>(Tiers().size()) || tier == tier_) return;
    tier_ = tier;
    Apply("remembered");
}

void QualityLadder::Settle(int frames) {
    settle_ = std::max(settle_, frames);
    settled_ = 0;
    settleSeconds_ = 0.0f;
    window_.clear();
    windowSeconds_ = 0.0f;
}

void QualityLadder::Observe(float seconds) {
    if (fixed_) return;
    if (settle_ > 0) {
        --settle_;
        ++settled_;
        settleSeconds_ += seconds;
        if (settled_ >= kMinSettleFrames && settleSeconds_ >= kSettleSeconds) settle_ = 0;
        return;
    }
    window_.push_back(seconds);
    windowSeconds_ += seconds;
    if (window_.size() < kWindow && (window_.size() < kMinWindow || windowSeconds_ < kWindowSeconds)) return;
    const size_t mid = window_.size() / 2;
    std::nth_element(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(mid), window_.end());
    const float median = window_[mid];
    window_.clear();
    windowSeconds_ = 0.0f;
    const int last = static_cast<int>(Tiers().size()) - 1;
    ++steadyWindows_;
    if (climbedTo_ >= 0 && ++heldWindows_ >= kHoldWindows) climbedTo_ = -1;  // the climb held
    if (median > budget_ * kSlow && tier_ < last) {
        if (tier_ == climbedTo_) {
            // The rung it came back to cannot hold the rate either: stay below it from now on.
            ceiling_ = tier_ + 1;
            Log::Info("quality: {0} is too slow here; it stays off for this run", Current().name);
        }
        climbedTo_ = -1;
        // Far over the budget, rungs whose known cost would leave the frames far over it too are
        // passed by: a first launch on a slow machine sits through one slow rung, not three.
        const float from = Current().relativeCost;
        ++tier_;
        while (tier_ < last && median * Current().relativeCost / from > budget_ * kSlow * kPassBy) ++tier_;
        fastWindows_ = 0;
        Log::Info("quality: frames take {0} ms against {1} ms", std::lround(median * 1000.0f), std::lround(budget_ * 1000.0f));
        Apply("slow frames");
        return;
    }
    const bool upFits = tier_ > 0 && median * Tiers()[static_cast<size_t>(tier_ - 1)].relativeCost / Current().relativeCost < budget_ * kClimbFits;
    if (median < budget_ * kFast && tier_ > ceiling_ && upFits) {
        // Climbing back must be earned for longer each time, or a machine at the edge would
        // flicker between two rungs.
        if (++fastWindows_ >= 10 * (1 + raises_)) {
            --tier_;
            ++raises_;
            fastWindows_ = 0;
            climbedTo_ = tier_;
            heldWindows_ = 0;
            Apply("fast frames");
        }
    } else {
        fastWindows_ = 0;
    }
}

void QualityLadder::Apply(const char* why) {
    const QualityTier& t = Current();
    if (renderer_) {
        renderer_->SetShadowsEnabled(t.shadowMapSize > 0);
        renderer_->SetSoftShadows(t.softShadows);
        renderer_->SetRenderScale(t.renderScale);
        renderer_->SetSpecular(t.specular);
        renderer_->SetCoarseMeshes(t.coarseMeshes);
    }
    RenderSettings::SetDecorationDensity(t.decorationDensity);
    if (t.shadowMapSize > 0) RenderSettings::SetShadowMapSize(t.shadowMapSize);
    ParticleSystem::SetCountScale(t.particleScale);
    steadyWindows_ = 0;
    Settle(kSettleFrames);
    Log::Info("quality tier {0} ({1})", t.name, why);
}

}  // namespace engine
