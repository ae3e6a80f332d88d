/*
 * Registers the recorded input types with the reflection system through namespace-scope builders,
 * whose initialisers run during static initialisation rather than from a call. A history holds the
 * snapshots, so both types are described here.
 */
#include "play/InputHistory.h"

#include "engine/core/Reflection.h"

// Snapshot fields are marked too, so both the compact and the full form carry them.
static engine::TypeBuilder<InputSnapshot> snapshotReg_ = engine::TypeBuilder<InputSnapshot>("InputSnapshot")
                                                             .Field("time", &InputSnapshot::time, engine::kFieldSaved)
                                                             .Field("inputHeldDown", &InputSnapshot::inputHeldDown, engine::kFieldSaved)
                                                             .Field("inputUp", &InputSnapshot::inputUp, engine::kFieldSaved)
                                                             .Field("inputDown", &InputSnapshot::inputDown, engine::kFieldSaved)
                                                             .Field("inputPosition", &InputSnapshot::inputPosition, engine::kFieldSaved);

// Unlike history, duration is registered without the saved mark, so code reading a compact form
// should not count on finding it there.
static engine::TypeBuilder<InputHistory> historyReg_ = engine::TypeBuilder<InputHistory>("InputHistory")
                                                           .Base<Kernel::HyperModel>()
                                                           .Field("history", &InputHistory::history, engine::kFieldSaved)
                                                           .Field("duration", &InputHistory::duration);
