/*
 * Builds the registered parts, starts them in a fixed order and then fans calls out by looping
 * over three lists. Ad events come back the other way: the helper hears them and calls the
 * tracking methods here, which pass them to the analytics parts. The lists are empty until
 * Initialize fills them, so a call made earlier reaches no part and is not kept for later.
 * Creation and initialization catch standard exceptions part by part, so one failing part does not
 * stop the others.
 */
#include "ads/VelkBridge.h"

#include <exception>

#include "ads/VelkGamesLog.h"

namespace Kernel::Advertising {

namespace {

// Creates one part of each registered type of this kind. The warning is given only when nothing is
// registered, not when every creation fails.
template <class Kind>
void Instantiate(std::vector<std::unique_ptr<Kind>>& into, std::vector<std::string>& names, const char* noneWarning) {
    const auto& types = ComponentTypes<Kind>::All();
    if (types.empty()) VelkGamesLog::Warning(noneWarning);
    for (const auto& type : types) {
        VelkGamesLog::Debug("[Velk Brix] Instantiating {0}", type.name);
        try {
            // The name is added only after the part was created, so both lists keep the same
            // length and index. When creation throws, neither gets an entry, and InitializeAll can
            // still name the right part by its index.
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
    // Goes by index because the part's name, needed for the error line, sits in the parallel list.
    // A part that throws stays in its list and still receives later calls.
    for (size_t i = 0; i < parts.size(); ++i) {
        try {
            if (auto* withCallback = dynamic_cast<IMediatorWithInitializationCallback*>(parts[i].get())) {
                // The part may keep the callback longer than the bridge lives. A weak pointer lets
                // a late report find the status gone and do nothing, and keeps the callback from
                // holding the status alive.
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

// The status is given the number of registered types, because no part exists yet: one mediator,
// two attributions and one analytics class give 4. A type whose creation later throws is still in
// that number. The helper only stores the reference to this bridge, so handing it over during
// construction is fine.
VelkBridge::VelkBridge()
    : initializationStatus(std::make_shared<InitializationStatus>(static_cast<int32_t>(
          MediatorTypes::All().size() + AttributionTypes::All().size() + AnalyticsComponentTypes::All().size()))),
      analyticsHelper(std::make_unique<VelkAnalyticsHelper>(*this)) {}

// The order is spelled out because members would otherwise be destroyed in reverse order of
// declaration, with the mediators last. The helper goes before the analytics parts, since its
// event handlers call back into this bridge and loop over them.
VelkBridge::~VelkBridge() {
    mediators.clear();
    analyticsHelper.reset();
    attributions.clear();
    analytics.clear();
}

void VelkBridge::Initialize() {
    if (started_) return;
    // Set before any part is created, so a call back into Initialize from a part returns at once
    // instead of building a second set.
    started_ = true;
    Instantiate(mediators, mediatorNames_, "No available mediators found");
    Instantiate(attributions, attributionNames_, "No available attributions found");
    Instantiate(analytics, analyticsNames_, "No available analytics found");
    // Subscribed before the mediators are initialized, so ad events raised during their start-up
    // are already followed.
    analyticsHelper->RegisterAdEvents();
    // Needs the analytics parts to exist, as the values are passed straight to them, and comes
    // before their initialization so the dimensions are set before the first session event.
    analyticsHelper->ConfigureCustomDimensions();
    InitializeAll(mediators, mediatorNames_, initializationStatus);
    InitializeAll(attributions, attributionNames_, initializationStatus);
    InitializeAll(analytics, analyticsNames_, initializationStatus);
    // Begins only after every part has had its Initialize call, so slow start-up calls do not use
    // up the period.
    initializationStatus->StartInitializationGracePeriod();
    // Comes last because it sends the session's first design event, which should find the
    // analytics parts initialized.
    analyticsHelper->Start();
}

// Attribution and analytics parts get no pause call of their own; the analytics parts learn of it
// through the design events the helper sends.
void VelkBridge::OnApplicationPause(bool paused) {
    for (auto& m : mediators) m->OnApplicationPause(paused);
    analyticsHelper->OnApplicationPause(paused);
}

void VelkBridge::TrackInAppPurchaseEvent(const std::string& currency, double amount, const std::string& itemType, const std::string& itemId) {
    for (auto& a : analytics) a->TrackInAppPurchaseEvent(currency, amount, itemType, itemId);
    for (auto& a : attributions) a->TrackInAppPurchaseEvent(currency, amount, itemType, itemId);
}
void VelkBridge::TrackResourceEvent(Kernel::Analysis::ResourceFlowType flow, const std::string& currency, float amount,
                                    const std::string& itemType, const std::string& itemId) {
    for (auto& a : analytics) a->TrackResourceEvent(flow, currency, amount, itemType, itemId);
}
// The shorter forms fill the missing levels with empty texts and end in the four-argument form, so
// a platform always receives three progression texts.
void VelkBridge::TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& progression01) {
    TrackProgressionEvent(status, progression01, "", "");
}
void VelkBridge::TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& progression01,
                                       const std::string& progression02) {
    TrackProgressionEvent(status, progression01, progression02, "");
}
void VelkBridge::TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& progression01,
                                       const std::string& progression02, const std::string& progression03) {
    for (auto& a : analytics) a->TrackProgressionEvent(status, progression01, progression02, progression03);
}
void VelkBridge::TrackErrorEvent(const std::string& severity, const std::string& message) {
    for (auto& a : analytics) a->TrackErrorEvent(severity, message);
}
// An absent value is passed on as absent, not as 0, so a platform can tell the two apart.
void VelkBridge::TrackDesignEvent(const std::string& eventName, std::optional<float> value) {
    for (auto& a : analytics) a->TrackDesignEvent(eventName, value);
}
void VelkBridge::TrackAdEvent(const std::string& action, const std::string& adType, const std::string& placement) {
    for (auto& a : analytics) a->TrackAdEvent(action, adType, placement);
}
void VelkBridge::TrackAdRevenue(const std::string& network, const std::string& placement, double revenue, const std::string& currency) {
    for (auto& a : analytics) a->TrackAdRevenue(network, placement, revenue, currency);
    for (auto& a : attributions) a->TrackAdRevenue(network, placement, revenue, currency);
}
void VelkBridge::TrackAttributionEvent(const std::string& name, const std::map<std::string, std::string>& values) {
    for (auto& a : attributions) a->TrackAttributionEvent(name, values);
}
// The three setters differ only in the slot number, 1 to 3, which the platforms receive with the
// value.
void VelkBridge::SetCustomDimension01(const std::string& value) {
    for (auto& a : analytics) a->SetCustomDimension(1, value);
}
void VelkBridge::SetCustomDimension02(const std::string& value) {
    for (auto& a : analytics) a->SetCustomDimension(2, value);
}
void VelkBridge::SetCustomDimension03(const std::string& value) {
    for (auto& a : analytics) a->SetCustomDimension(3, value);
}
// This call and the age, terms and consent setters below go to the mediators only. No value is
// remembered here, so they have an effect only once Initialize has created the mediators.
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

// No mediator is picked: each one gets the request, whatever the availability check said.
void VelkBridge::ShowRewardedVideoAd(const std::string& placement) {
    for (auto& m : mediators) m->ShowRewardedVideoAd(placement);
}
bool VelkBridge::IsRewardedVideoAdAvailable(const std::string& placement) {
    bool any = false;
    // The call stands left of the "or" so that every mediator is asked even after one has said
    // yes; with the operands swapped, the later ones would be skipped. Answers of true and then
    // false still give true.
    for (auto& m : mediators) any = m->IsRewardedVideoAdAvailable(placement) || any;
    return any;
}
void VelkBridge::ShowInsterstitial(const std::string& placement) {
    for (auto& m : mediators) m->ShowInterstitial(placement);
}
bool VelkBridge::IsInterstitialAvailable(const std::string& placement) {
    bool any = false;
    // Same order of operands as for rewarded videos, so each mediator is asked.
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
