#include "ads/VelkBridge.h"

#include <exception>

#include "ads/VelkGamesLog.h"

namespace Kernel::Advertising {

namespace {

template <class Kind>
void Instantiate(std::vector<std::unique_ptr<Kind>>& into, std::vector<std::string>& names, const char* noneWarning) {
    const auto& types = ComponentTypes<Kind>::All();
    if (types.empty()) VelkGamesLog::Warning(noneWarning);
    for (const auto& type : types) {
        VelkGamesLog::Debug("[Velk Brix] Instantiating {0}", type.name);
        try {
            into.push_back(type.create());
            names.push_back(type.name);
        } catch (const std::exception& e) {
            VelkGamesLog::Error("[Velk Brix] Exception instantiating {0}: {1}", type.name, e.what());
        }
    }
}

// A part that reports its initialization gets the status's counter as its callback.
template <class Kind>
void InitializeAll(std::vector<std::unique_ptr<Kind>>& parts, const std::vector<std::string>& names,
                   const std::shared_ptr<InitializationStatus>& status) {
    for (size_t i = 0; i < parts.size(); ++i) {
        try {
            if (auto* withCallback = dynamic_cast<IMediatorWithInitializationCallback*>(parts[i].get())) {
                std::weak_ptr<InitializationStatus> weak = status;
                withCallback->Initialize([weak] {
                    if (auto s = weak.lock()) s->OnInnerComponentInitialized();
                });
            } else {
                parts[i]->Initialize();
            }
        } catch (const std::exception& e) {
            VelkGamesLog::Error("[Velk Brix] Exception initializing {0}: {1}", names[i], e.what());
        }
    }
}

}  // namespace

VelkBridge::VelkBridge()
    : initializationStatus(std::make_shared<InitializationStatus>(static_cast<int32_t>(
          MediatorTypes::All().size() + AttributionTypes::All().size() + AnalyticsComponentTypes::All().size()))) {}

void VelkBridge::Initialize() {
    if (started_) return;
    started_ = true;
    Instantiate(mediators, mediatorNames_, "No available mediators found");
    Instantiate(attributions, attributionNames_, "No available attributions found");
    Instantiate(analytics, analyticsNames_, "No available analytics found");
    // No analytics platform of this build follows ad events or custom dimensions, so those steps
    // have nothing to register.
    InitializeAll(mediators, mediatorNames_, initializationStatus);
    InitializeAll(attributions, attributionNames_, initializationStatus);
    InitializeAll(analytics, analyticsNames_, initializationStatus);
    initializationStatus->StartInitializationGracePeriod();
}

void VelkBridge::OnApplicationPause(bool paused) {
    for (auto& m : mediators) m->OnApplicationPause(paused);
}
void VelkBridge::ValidateIntegration() {
    for (auto& m : mediators) m->ValidateIntegration();
}
void VelkBridge::SetUserIsAboveRequiredAge(bool value) {
    for (auto& m : mediators) m->SetUserIsAboveRequiredAge(value);
}
void VelkBridge::SetTermsAndConditionsAcceptance(bool value) {
    for (auto& m : mediators) m->SetTermsAndConditionsAcceptance(value);
}
void VelkBridge::SetAnalyticsTrackingConsentGranted(bool value) {
    for (auto& m : mediators) m->SetAnalyticsTrackingConsentGranted(value);
}
void VelkBridge::SetTailoredAdsConsentGranted(bool value) {
    for (auto& m : mediators) m->SetTailoredAdsConsentGranted(value);
}

void VelkBridge::ShowRewardedVideoAd(const std::string& placement) {
    for (auto& m : mediators) m->ShowRewardedVideoAd(placement);
}
bool VelkBridge::IsRewardedVideoAdAvailable(const std::string& placement) {
    bool any = false;
    for (auto& m : mediators) any = m->IsRewardedVideoAdAvailable(placement) || any;
    return any;
}
void VelkBridge::ShowInsterstitial(const std::string& placement) {
    for (auto& m : mediators) m->ShowInterstitial(placement);
}
bool VelkBridge::IsInterstitialAvailable(const std::string& placement) {
    bool any = false;
    for (auto& m : mediators) any = m->IsInterstitialAvailable(placement) || any;
    return any;
}
void VelkBridge::LoadBanner(BannerSize size, BannerPosition position, const std::string& placement, glm::vec4 backgroundColor) {
    for (auto& m : mediators) m->LoadBanner(size, position, placement, backgroundColor);
}
void VelkBridge::ShowBanner(const std::string& placement) {
    for (auto& m : mediators) m->ShowBanner(placement);
}
void VelkBridge::HideBanner(const std::string& placement) {
    for (auto& m : mediators) m->HideBanner(placement);
}
void VelkBridge::DestroyBanner(const std::string& placement) {
    for (auto& m : mediators) m->DestroyBanner(placement);
}

}  // namespace Kernel::Advertising
