/*
 * Turns the ad network's state into canvases by polling once a frame. Update takes a snapshot of
 * the current show and banner: a new show id builds the full-screen card, an inactive show removes
 * it, and the banner strip is laid out again each frame it is wanted. Presses travel the other
 * way: the buttons only call the network, and the picture changes when a later snapshot does.
 * Creatives are read once in Awake and picked by the index the network supplies. The strip's
 * height goes into a static canvas inset, which has to return to zero when the strip goes.
 */
#include "ads/LocalAdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/LocalAdNetwork.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/render/Screen.h"
#include "engine/serialize/AtomicFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

namespace Kernel::Advertising {

static engine::TypeBuilder<LocalAdOverlay> reg_ = engine::TypeBuilder<LocalAdOverlay>("LocalAdOverlay").Base<engine::Component>();

namespace {
// Null until Ensure stores the overlay, and null again after that overlay's OnDestroy.
engine::Ref<LocalAdOverlay>& Instance() {
    static engine::Ref<LocalAdOverlay> overlay;
    return overlay;
}

// Accepts three or four numbers and clamps each to 0..1, so [0.2, 1.5, 0.4] reads as (0.2, 1.0,
// 0.4) with alpha 1. False means the caller should report the field.
bool ReadColor(const nlohmann::json& j, glm::vec4& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[static_cast<int>(i)] = std::clamp(j[i].get<float>(), 0.0f, 1.0f);
    }
    if (j.size() == 3) out.a = 1.0f;
    return true;
}
}  // namespace

// Loading goes on after an error, so one run reports every bad field. Whatever fails to load
// leaves its list shorter or empty, and Pick copes with an empty one.
AdCreatives AdCreatives::Load(const std::string& contentDir, std::vector<std::string>* errors) {
    AdCreatives c;
    std::string path = contentDir + "/" + kFile;
    auto fail = [&](const std::string& what) {
        std::string line = path + ": " + what;
        engine::Log::Error("{0}", line);
        if (errors) errors->push_back(line);
    };
    std::string text, error;
    nlohmann::json doc;
    // Parsing runs with exceptions off, so broken JSON comes back as a discarded value instead of
    // a throw. After either failure doc is not an object.
    if (!engine::ReadTextFile(path, text, &error)) fail(error + "; plain cards stand in");
    else if (doc = nlohmann::json::parse(text, nullptr, false); doc.is_discarded() || !doc.is_object()) fail("not a JSON object; plain cards stand in");
    auto list = [&](const char* key, std::vector<AdCreative>& into) {
        // The file as a whole was already reported above; returning quietly avoids three more
        // errors for the same cause.
        if (!doc.is_object()) return;
        auto it = doc.find(key);
        if (it == doc.end() || !it->is_array()) {
            fail(std::string(key) + ": expected a list of creatives");
            return;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& e = (*it)[i];
            // The index is the position in the file, not in the list: if entry 0 is skipped, entry
            // 1 lands in slot 0 but is still reported as [1].
            std::string field = std::string(key) + "[" + std::to_string(i) + "]";
            if (!e.is_object() || !e.contains("title") || !e["title"].is_string()) {
                fail(field + ".title: expected a text; entry skipped");
                continue;
            }
            AdCreative cr;
            cr.title = e["title"].get<std::string>();
            // Only the title is required. A text of the wrong type is reported, yet the entry
            // stays, with its text empty.
            if (e.contains("text")) {
                if (e["text"].is_string()) cr.text = e["text"].get<std::string>();
                else fail(field + ".text: expected a text");
            }
            if (e.contains("background") && !ReadColor(e["background"], cr.background)) fail(field + ".background: expected [r, g, b] from 0 to 1");
            if (e.contains("accent") && !ReadColor(e["accent"], cr.accent)) fail(field + ".accent: expected [r, g, b] from 0 to 1");
            into.push_back(cr);
        }
    };
    list("rewarded", c.rewarded);
    list("interstitial", c.interstitial);
    list("banner", c.banner);
    return c;
}

// Wraps the index round the list, so any number of refreshes or shows cycles through it: with 3
// creatives, index 7 gives entry 1. The reference points into the list or at the static card, so
// it must not outlive a change to the list.
const AdCreative& AdCreatives::Pick(const std::vector<AdCreative>& list, int index) {
    static const AdCreative plain{"广告", "", {0.1f, 0.1f, 0.15f, 1.0f}, {0.9f, 0.3f, 0.2f, 1.0f}};
    // Also keeps the modulo below from dividing by zero.
    if (list.empty()) return plain;
    return list[static_cast<size_t>(std::abs(index)) % list.size()];
}

LocalAdOverlay* LocalAdOverlay::Current() { return Instance().Get(); }

// The null check on the button matters: with no ad open CloseButton is empty, and a null button
// would compare equal to it.
bool LocalAdOverlay::Owns(const engine::Button* button) {
    const LocalAdOverlay* o = Current();
    return o && button && (button == o->CloseButton.Get() || button == o->BannerButton.Get());
}

// Can be called repeatedly: an existing overlay is returned as it is. Without an app or UI system
// it returns null and stores nothing, so a later call can still succeed.
LocalAdOverlay* LocalAdOverlay::Ensure() {
    if (LocalAdOverlay* o = Current()) return o;
    engine::App* app = engine::App::Current();
    if (!app || !engine::UiSystem::Current()) return nullptr;
    engine::SceneObject* obj = app->CreateObject("LocalAdOverlay");
    app->DontDestroyOnLoad(obj);  // a level may finish loading while an ad plays
    LocalAdOverlay* overlay = obj->AddComponent<LocalAdOverlay>();
    Instance() = overlay;
    return overlay;
}

void LocalAdOverlay::Awake() { creatives_ = AdCreatives::Load(engine::Assets::ContentDir()); }

// The instance is cleared only if it is this overlay. The inset is static and outlives the
// component, so without the reset the game's screens would go on leaving room for a strip that is
// gone.
void LocalAdOverlay::OnDestroy() {
    if (Instance() == this) Instance().Reset();
    engine::Canvas::BottomInsetPixels = 0.0f;
}

bool LocalAdOverlay::BannerShown() const { return bannerRoot_ && bannerRoot_->ActiveSelf(); }

void LocalAdOverlay::Update() {
    UpdateAd();
    UpdateBanner();
}

// Brings the card in line with the network's show. openId_ is the id of the show on the card, 0
// for none; network ids start at 1, so the two never clash at the first show.
void LocalAdOverlay::UpdateAd() {
    LocalAdNetwork& network = LocalAdNetwork::Shared();
    LocalAdNetwork::Showing show = network.CurrentShow();
    // Turning showScreen off in the middle of an ad removes only the card; the show itself is left
    // to the network. Turning it back on reopens the card, because openId_ is 0 by then.
    if (!show.active || !network.GetConfig().showScreen) {
        if (AdOpen()) CloseAd();
        return;
    }
    // Comparing ids rather than the active flag catches one show following another with no idle
    // frame between them.
    if (show.id != openId_) OpenAd(show.kind == LocalAdNetwork::Kind::Rewarded, show.creative, show.id);
    float elapsed = network.ShowElapsed();
    float left = std::max(0.0f, show.seconds - elapsed);
    // Rounded up, so 0 appears only when the time is really over: a 6 second video at 1.8 seconds
    // has 4.2 left and shows 5.
    if (Countdown) Countdown->SetText(std::to_string(static_cast<int>(std::ceil(left))) + " 秒");
    if (CloseButton) {
        // A video may be skipped at any moment (no reward); an interstitial closes after a moment.
        bool offered = rewarded_ || elapsed >= show.closeAfter;
        CloseButton->GetSceneObject()->SetActive(offered);
    }
    if (picture_) {
        // Swings the size by 4 percent about every 1.6 seconds. It is computed from elapsed time,
        // so the frame rate does not alter its speed.
        float pulse = 1.0f + 0.04f * std::sin(elapsed * 4.0f);
        picture_->GetTransform().SetLocalScale(glm::vec3(pulse, pulse, 1.0f));
    }
}

void LocalAdOverlay::OpenAd(bool rewarded, int creative, uint64_t id) {
    // The references below are about to be overwritten; an older card left open would stay on
    // screen with nothing holding it.
    if (AdOpen()) CloseAd();
    openId_ = id;
    rewarded_ = rewarded;
    const AdCreative& c = AdCreatives::Pick(rewarded ? creatives_.rewarded : creatives_.interstitial, creative);
    // The card sits in the portrait column like the screens; its ground covers the whole window
    // (a wide desktop window too), as a full-screen ad does, and takes every press around it.
    engine::Canvas* backdrop = engine::ui::CreateCanvas("LocalAdBackdrop", kAdSortOrder - 1);
    backdrop->MaxAspect = 0.0f;
    backdrop->KeepsClearOfBottomInset = false;
    // The backdrop and the card are separate canvases, so each needs its own exemption from scene
    // loads.
    engine::App::Current()->DontDestroyOnLoad(backdrop->GetSceneObject());
    adBackdrop_ = backdrop->GetSceneObject();
    engine::ui::CreateImage("Ground", &backdrop->GetTransform(), {1080, 1920}, c.background)->GetRectTransform()->Stretch();
    engine::Canvas* canvas = engine::ui::CreateCanvas("LocalAd", kAdSortOrder);
    canvas->KeepsClearOfBottomInset = false;
    engine::App::Current()->DontDestroyOnLoad(canvas->GetSceneObject());
    adRoot_ = canvas->GetSceneObject();
    engine::Transform* root = &canvas->GetTransform();
    engine::Image* back = engine::ui::CreateImage("Back", root, {1080, 1920}, c.background);
    back->GetRectTransform()->Stretch();  // full screen, and it takes every press
    engine::Image* picture = engine::ui::CreateImage("Picture", root, {860, 860}, c.accent);
    picture->Shape = engine::ImageShape::RoundedRect;
    picture->CornerRadius = 60.0f;
    picture_ = picture;
    engine::Text* title = engine::ui::CreateText("Title", &picture->GetTransform(), c.title, 110.0f, {800, 300});
    title->Color = {1, 1, 1, 1};
    Title = title;
    // The creative's own text wins; the built-in lines fill in only when it is empty.
    engine::Text* note = engine::ui::CreateText("Note", root, !c.text.empty() ? c.text : rewarded ? "看完视频即可获得奖励" : "广告", 48.0f, {1000, 90});
    note->GetRectTransform()->SetAnchoredPosition({0.0f, -540.0f});
    note->Color = {0.9f, 0.9f, 0.9f, 1};
    engine::Text* tag = engine::ui::CreateText("Tag", root, rewarded ? "奖励视频" : "广告", 40.0f, {300, 70});
    tag->GetRectTransform()->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    tag->GetRectTransform()->SetAnchoredPosition({200.0f, 120.0f});
    tag->Color = {0.8f, 0.8f, 0.8f, 1};
    // Starts empty because UpdateAd writes the seconds right after OpenAd returns.
    engine::Text* countdown = engine::ui::CreateText("Countdown", root, "", 54.0f, {300, 90});
    engine::RectTransform* crt = countdown->GetRectTransform();
    crt->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    crt->SetAnchoredPosition({200.0f, -160.0f});
    countdown->Color = {1, 1, 1, 1};
    Countdown = countdown;
    engine::Button* button = engine::ui::CreateButton("Close", root, rewarded ? "跳过" : "关闭", {260, 110}, {0.95f, 0.95f, 0.95f, 1.0f});
    engine::RectTransform* brt = button->GetSceneObject()->GetComponent<engine::RectTransform>();
    brt->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    brt->SetAnchoredPosition({-190.0f, -160.0f});
    CloseButton = button;
    // The press does not remove the card. It asks the network to end the show, and the card goes
    // once CurrentShow stops reporting it.
    closeConn_ = button->onClick.Subscribe([] { LocalAdNetwork::Shared().CloseShowing(); });
    engine::Log::Debug("[Local Ads] {0} on screen: {1}", rewarded ? "rewarded video" : "interstitial", c.title);
}

// Removes the picture only and tells the network nothing. Roots already being destroyed are not
// destroyed again, and clearing openId_ lets UpdateAd open the next show.
void LocalAdOverlay::CloseAd() {
    closeConn_.Disconnect();
    if (adRoot_ && !adRoot_->IsPendingDestroy()) engine::Destroy(adRoot_.Get());
    adRoot_.Reset();
    if (adBackdrop_ && !adBackdrop_->IsPendingDestroy()) engine::Destroy(adBackdrop_.Get());
    adBackdrop_.Reset();
    CloseButton.Reset();
    Countdown.Reset();
    Title.Reset();
    picture_.Reset();
    openId_ = 0;
}

void LocalAdOverlay::UpdateBanner() {
    LocalAdNetwork::Banner banner = LocalAdNetwork::Shared().CurrentBanner();
    bool want = banner.visible && banner.height > 0 && LocalAdNetwork::Shared().GetConfig().showScreen;
    if (!want) {
        // Hidden rather than destroyed, so the next banner reuses the strip and its click
        // subscription.
        if (bannerRoot_) bannerRoot_->SetActive(false);
        engine::Canvas::BottomInsetPixels = 0.0f;
        return;
    }
    if (!bannerRoot_) {
        engine::Canvas* canvas = engine::ui::CreateCanvas("LocalBanner", kBannerSortOrder);
        // One canvas unit is one pixel here, so the height worked out below applies without
        // conversion.
        canvas->ScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
        canvas->ScaleFactor = 1.0f;
        canvas->KeepsClearOfBottomInset = false;
        bannerCanvas_ = canvas;
        engine::App::Current()->DontDestroyOnLoad(canvas->GetSceneObject());
        bannerRoot_ = canvas->GetSceneObject();
        engine::Button* strip = engine::ui::CreateButton("Banner", &canvas->GetTransform(), "", {100, 100}, {1, 1, 1, 1});
        engine::RectTransform* rt = strip->GetSceneObject()->GetComponent<engine::RectTransform>();
        // Anchored along the whole bottom edge with the pivot at the bottom, so a size delta of 0
        // in x means full width and the height grows upward.
        rt->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        rt->SetPivot({0.5f, 0.0f});
        BannerButton = strip;
        bannerImage_ = strip->GetSceneObject()->GetComponent<engine::Image>();
        BannerText = engine::ui::CreateText("Text", &strip->GetTransform(), "", 40.0f, {100, 100});
        BannerText->GetRectTransform()->Stretch();
        bannerConn_ = strip->onClick.Subscribe([] { LocalAdNetwork::Shared().ClickBanner(); });
    }
    bannerRoot_->SetActive(true);
    // The strip keeps the network's rectangle, following the width of the play area it sits in
    // (the whole window on a phone, the portrait column on a wide window).
    glm::vec2 screen(static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height()));
    float width = bannerCanvas_ ? bannerCanvas_->PlayAreaFor(screen).z : screen.x;
    // Keeps the requested proportions: 320 by 50 on a 1080 pixel wide area gives 168.75, floored
    // to 168. Without a width there is no ratio, and the height is used as given.
    float height = banner.width > 0 ? banner.height * width / static_cast<float>(banner.width) : static_cast<float>(banner.height);
    height = std::floor(height);
    // The game's screens lay out above the strip rather than under it.
    engine::Canvas::BottomInsetPixels = height;
    engine::RectTransform* rt = BannerButton->GetSceneObject()->GetComponent<engine::RectTransform>();
    rt->SetSizeDelta({0.0f, height});
    rt->SetAnchoredPosition({0.0f, 0.0f});
    // bannerCreative_ starts at -1, so the network's first creative, 0, already counts as a change
    // and gets painted.
    if (banner.creative != bannerCreative_) {
        bannerCreative_ = banner.creative;
        const AdCreative& c = AdCreatives::Pick(creatives_.banner, banner.creative);
        if (bannerImage_) bannerImage_->Color = c.background;
        if (BannerText) {
            BannerText->SetText(c.title + (c.text.empty() ? "" : "  " + c.text));
            BannerText->Color = c.accent;
            // A strip 168 pixels high gets size 60; one of 40 would get 14 and is raised to 18.
            BannerText->FontSize = std::max(18.0f, std::floor(height * 0.36f));
        }
    }
}

}  // namespace Kernel::Advertising
