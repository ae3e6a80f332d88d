/*
 * Registers the economy constants with the reflection system at static initialisation, under the
 * same names as their members. The defaults stay in the class, and no field is flagged as saved.
 */
#include "core/models/GlobalsModel.h"

#include "engine/core/Reflection.h"

namespace Models {

static engine::TypeBuilder<GlobalsModel> reg_ = engine::TypeBuilder<GlobalsModel>("GlobalsModel")
                                                    .Field("TapeUnlockPrice", &GlobalsModel::TapeUnlockPrice)
                                                    .Field("TapeUnlockRewardedDiscount", &GlobalsModel::TapeUnlockRewardedDiscount)
                                                    .Field("WinMul", &GlobalsModel::WinMul);

}  // namespace Models
