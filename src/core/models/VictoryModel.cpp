/*
 * Registers the earned-coins value for reflection, without the saved flag, so it counts as session
 * data.
 */
#include "core/models/VictoryModel.h"

#include "engine/core/Reflection.h"

namespace Models {

static engine::TypeBuilder<VictoryModel> reg_ =
    engine::TypeBuilder<VictoryModel>("VictoryModel").Base<Kernel::HyperModel>().Field("MoneyEarned", &VictoryModel::MoneyEarned);

}  // namespace Models
