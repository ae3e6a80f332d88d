// What the player sees of the local ad network: the full-screen ad above every screen while the
// network shows one (a skippable video card with its countdown, or an interstitial card whose
// close button comes after a moment), and the banner strip on the rectangle the mediator asked
// for. The pictures and texts come from the creatives in content/ads/creatives.json. It follows
// the network's state each frame on the main thread and swallows every press on the ad, as a real
// ad would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Kernel::Advertising {

struct AdCreative {
    std::string title;
    std::string text;
    glm::vec4 background{0.1f, 0.1f, 0.15f, 1.0f};
    glm::vec4 accent{0.9f, 0.3f, 0.2f, 1.0f};
};

struct AdCreatives {
    static constexpr const char* kFile = "ads/creatives.json";
    std::vector<AdCreative> rewarded, interstitial, banner;
    // Reads content/ads/creatives.json; a missing or bad entry is reported naming the file and
    // field, and a plain built-in card stands in.
    static AdCreatives Load(const std::string& contentDir, std::vector<std::string>* errors = nullptr);
    static const AdCreative& Pick(const std::vector<AdCreative>& list, int index);
};

class LocalAdOverlay : public engine::Component {
public:
    static constexpr int kAdSortOrder = 30000;      // above every screen of the game
    static constexpr int kBannerSortOrder = 29000;  // above the screens, under a full-screen ad

    // Makes sure the overlay exists when there is a UI to draw on (main thread).
    static LocalAdOverlay* Ensure();
    static LocalAdOverlay* Current();
    // Whether `button` is one of the ads' own (the banner, the skip or close button).
    static bool Owns(const engine::Button* button);

    // ---- the full-screen ad, while one shows ----
    engine::Ref<engine::Button> CloseButton;
    engine::Ref<engine::Text> Countdown;
    engine::Ref<engine::Text> Title;
    bool AdOpen() const { return openId_ != 0; }
    bool AdIsRewarded() const { return rewarded_; }
    // ---- the banner ----
    engine::Ref<engine::Button> BannerButton;
    engine::Ref<engine::Text> BannerText;
    bool BannerShown() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void OpenAd(bool rewarded, int creative, uint64_t id);
    void CloseAd();
    void UpdateAd();
    void UpdateBanner();

    AdCreatives creatives_;
    engine::Ref<engine::SceneObject> adRoot_;
    engine::Ref<engine::SceneObject> adBackdrop_;  // the ad's ground over the whole window
    engine::Ref<engine::SceneObject> bannerRoot_;
    engine::Ref<engine::Image> picture_;
    engine::Ref<engine::Image> bannerImage_;
    engine::Ref<engine::Canvas> bannerCanvas_;
    uint64_t openId_ = 0;
    bool rewarded_ = false;
    int bannerCreative_ = -1;
    engine::ScopedConnection closeConn_, bannerConn_;
};

}  // namespace Kernel::Advertising
