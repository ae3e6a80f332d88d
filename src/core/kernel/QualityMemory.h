// The picture tier the quality ladder settled on, kept in the settings store under "qualityTier"
// (the tier's name), so the next launch on the same machine starts there instead of stepping down
// from the top rung through seconds of stutter. A name this build does not know (a newer build's
// tier) is left alone and the ladder starts at the top; older builds keep the key unread.
#pragma once
#include <string>

namespace engine {
class QualityLadder;
class SettingsStore;
}  // namespace engine

namespace Kernel {

class QualityMemory {
public:
    static constexpr const char* kKey = "qualityTier";

    explicit QualityMemory(engine::SettingsStore& store);
    // Starts an automatic ladder at the remembered tier; a fixed one is left as it is.
    void Restore(engine::QualityLadder& ladder);
    // Called every frame: stores the tier once it has settled and differs from the stored one.
    void Update(const engine::QualityLadder& ladder);

private:
    engine::SettingsStore& store_;
    std::string stored_;
};

}  // namespace Kernel
