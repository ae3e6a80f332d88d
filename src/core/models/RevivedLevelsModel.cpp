/*
 * Keeps a short list of distinct level numbers in order of first insertion and writes it out
 * through SaveMeEx when it is edited. Add and Remove both rely on Contains, so a number appears at
 * most once and removing an absent one costs no write.
 */
#include "core/models/RevivedLevelsModel.h"

#include <algorithm>

#include "core/kernel/SaveMeEx.h"
#include "engine/core/Reflection.h"

namespace Models {

static engine::TypeBuilder<RevivedLevelsModel> reg_ = engine::TypeBuilder<RevivedLevelsModel>("RevivedLevelsModel")
                                                          .Base<Kernel::HyperModel>()
                                                          .Field("Levels", &RevivedLevelsModel::Levels, engine::kFieldSaved);

bool RevivedLevelsModel::Contains(int32_t level) const { return std::find(Levels.begin(), Levels.end(), level) != Levels.end(); }

void RevivedLevelsModel::Add(int32_t level) {
    if (!Contains(level)) Levels.push_back(level);
    // Drops the oldest entries from the front: with 65 entries, one goes and the latest 64 stay. A
    // longer list is cut back in the same step.
    if (Levels.size() > kMax) Levels.erase(Levels.begin(), Levels.end() - static_cast<std::ptrdiff_t>(kMax));
    Kernel::SaveMeEx::SaveMe(*this);
}

void RevivedLevelsModel::Remove(int32_t level) {
    if (!Contains(level)) return;
    Levels.erase(std::remove(Levels.begin(), Levels.end(), level), Levels.end());
    Kernel::SaveMeEx::SaveMe(*this);
}

}  // namespace Models
