/*
 * Registers AdPlacements with reflection under its three string fields and, once the asset is
 * loaded, tests each of them with IsPlacementId, logging an error for a value that does not fit.
 */
#include "ads/AdPlacements.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Kernel::Advertising {

static engine::TypeBuilder<AdPlacements> reg_ = engine::TypeBuilder<AdPlacements>("AdPlacements")
                                                    .Base<engine::Asset>()
                                                    .Field("InterstitialPlacement", &AdPlacements::InterstitialPlacement)
                                                    .Field("RewardedPlacement", &AdPlacements::RewardedPlacement)
                                                    .Field("BannerPlacement", &AdPlacements::BannerPlacement);

// Length is tested first, so an empty string fails at once. Upper case is refused too:
// 0123456789abcd passes, 0123456789ABCD does not.
bool AdPlacements::IsPlacementId(const std::string& text) {
    if (text.size() != 14) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool AdPlacements::OnLoaded(std::string&) {
    auto check = [this](const char* field, const std::string& value) {
        if (!IsPlacementId(value))
            engine::Log::Error("{0}: {1}: \"{2}\" is not a placement identifier (14 lower-case hexadecimal characters)", AssetPath(), field, value);
    };
    check("InterstitialPlacement", InterstitialPlacement);
    check("RewardedPlacement", RewardedPlacement);
    check("BannerPlacement", BannerPlacement);
    // True whatever the checks found, with the error string untouched.
    return true;
}

}  // namespace Kernel::Advertising
