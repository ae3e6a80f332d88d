/*
 * Carries the quality ladder's tier from one run to the next: the constructor reads the stored
 * name, Restore resumes the ladder at it, and Update stores a changed one.
 */
#include "core/kernel/QualityMemory.h"

#include "engine/render/QualityLadder.h"
#include "engine/serialize/SettingsStore.h"

namespace Kernel {

QualityMemory::QualityMemory(engine::SettingsStore& store) : store_(store), stored_(store.GetString(kKey)) {}

void QualityMemory::Restore(engine::QualityLadder& ladder) {
    if (ladder.Fixed()) return;
    const int tier = engine::QualityLadder::Find(stored_);
    // A negative result means no tier has the stored name, and the ladder is left alone.
    if (tier >= 0) ladder.Resume(tier);
}

void QualityMemory::Update(const engine::QualityLadder& ladder) {
    if (ladder.Fixed() || !ladder.Settled()) return;
    const char* name = ladder.Current().name;
    if (stored_ == name) return;  // the usual frame: nothing built, nothing written
    stored_ = name;
    store_.SetString(kKey, stored_);
}

}  // namespace Kernel
