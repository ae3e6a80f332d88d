// The rungs of picture quality the game can step down when a machine cannot hold the frame rate:
// shadow map size and filtering, shadows off, the 3D render scale, particle counts, highlights,
// how much scattered decoration is drawn and how finely curved meshes are. The game
// either fixes a tier (--quality) or lets the ladder pick one from the measured frame times: a
// rung down while frames run long, a rung up only after a long run well inside the budget, each
// change logged with the tier's name. A rung up is not tried when its known cost over this one
// would take the frames past the budget, and a rung climbed back to that turns out slow again is
// not tried again in the run, so a machine at the edge of two rungs settles on the lower one.
#pragma once
#include <string>
#include <vector>

namespace engine {

class Renderer;

struct QualityTier {
    const char* name;
    int shadowMapSize;   // 0: no shadows
    bool softShadows;
    float renderScale;
    float particleScale;
    bool specular;            // highlights on lit surfaces
    float decorationDensity;  // share of scattered decoration (grass) drawn
    bool coarseMeshes;        // meshes with a coarse stand-in are drawn as that
    // A frame's cost at this rung against the lowest, as measured on a software rasteriser (the
    // machines that need the ladder): a rung up is tried only if the frames would still fit.
    float relativeCost;
};

class QualityLadder {
public:
    // From the best picture down.
    static const std::vector<QualityTier>& Tiers();
    // The tier's index for a name ("high", "medium", "low", "lowest"), or -1.
    static int Find(const std::string& name);

    // `renderer` may be null (headless): the tier is still chosen and logged.
    explicit QualityLadder(Renderer* renderer, float targetFps = 60.0f);
    // A fixed tier: automatic changes stop.
    void Fix(int tier);
    // Starts from a tier this machine settled on in an earlier run instead of the top one;
    // automatic changes go on from there (up as well as down).
    void Resume(int tier);
    // The current tier has held through several judgements in a row: worth remembering.
    bool Settled() const { return steadyWindows_ >= kSettledWindows; }
    bool Fixed() const { return fixed_; }
    int Tier() const { return tier_; }
    const QualityTier& Current() const { return Tiers()[static_cast<size_t>(tier_)]; }

    // One frame's wall time; may change the tier. The frames of a level switch and the first
    // frames after a change are not judged.
    void Observe(float seconds);
    // A level switch: the next frames are long for reasons a tier does not change.
    void Settle(int frames = 30);

private:
    static constexpr int kSettledWindows = 5;
    void Apply(const char* why);

    Renderer* renderer_ = nullptr;
    float budget_ = 1.0f / 60.0f;
    int tier_ = 0;
    bool fixed_ = false;
    int settle_ = 30;
    int settled_ = 0;            // frames of the current settling
    float settleSeconds_ = 0.0f;
    std::vector<float> window_;  // frame times since the last judgement
    float windowSeconds_ = 0.0f;
    int fastWindows_ = 0;        // judgements in a row well inside the budget
    int raises_ = 0;             // rungs climbed back: each costs a longer proof next time
    int ceiling_ = 0;            // the best rung it may still climb to
    int climbedTo_ = -1;         // the rung of the last climb, until it has held for a while
    int heldWindows_ = 0;        // judgements since that climb
    int steadyWindows_ = 0;      // judgements since the last change
};

}  // namespace engine
