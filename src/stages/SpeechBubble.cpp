/*
 * Moves a balloon's root after its target and fits its visible child, View, into the main camera's
 * picture. Start records the authored scale and placement that later frames go back to; Update
 * then moves the root, and LateUpdate turns it and fits View. The pop tween scales the root while
 * the fit scales View, so the two do not overwrite each other. Whether View is active comes from
 * two flags joined in ApplyVisibility: shown_ for what callers asked, tooClose_ for what the
 * camera allows.
 */
#include "stages/SpeechBubble.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<SpeechBubble> reg_ = engine::TypeBuilder<SpeechBubble>("SpeechBubble")
                                                    .Base<engine::Component>()
                                                    .Field("TargetFollow", &SpeechBubble::TargetFollow)
                                                    .Field("FollowOffset", &SpeechBubble::FollowOffset)
                                                    .Field("FollowSpeed", &SpeechBubble::FollowSpeed)
                                                    .Field("View", &SpeechBubble::View)
                                                    .Field("TextField", &SpeechBubble::TextField)
                                                    .Field("Size", &SpeechBubble::Size)
                                                    .Field("FitPadding", &SpeechBubble::FitPadding)
                                                    .Field("MaxScreenWidth", &SpeechBubble::MaxScreenWidth)
                                                    .Field("MaxScreenHeight", &SpeechBubble::MaxScreenHeight);

namespace {
constexpr float kPopSeconds = 0.15f;
// Kept off the screen's sides and bottom by this share of the half-size, and lower still under
// the top, where the progress bar and the coins sit.
constexpr float kSideMargin = 0.04f;
constexpr float kTopMargin = 0.16f;
// Shrunk below this to fit, the camera is all but inside it: it is left out instead.
constexpr float kSmallestFit = 0.35f;
const std::string kNoText;
}  // namespace

void SpeechBubble::Start() {
    engine::TweenSubsystem::Ensure();
    started_ = true;
    originScale = GetTransform().LocalScale();
    if (View) {
        viewLocalPosition_ = View->GetTransform().LocalPosition();
        viewLocalScale_ = View->GetTransform().LocalScale();
        // Read from the object itself, so an authored state or an earlier instant Show or Hide
        // carries over.
        shown_ = View->ActiveSelf();
    }
    FitToText();
    // A full step puts the balloon on its target at once instead of gliding in from its authored
    // place.
    Follow(1.0f);
}

void SpeechBubble::Update() { Follow(FollowSpeed * engine::Time::DeltaTime()); }

void SpeechBubble::LateUpdate() {
    // Read from the player's seat: the balloon turns with the camera, never shows its back.
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) {
        FitOnScreen();
        return;
    }
    engine::Transform& t = GetTransform();
    const engine::Transform& ct = cam->GetTransform();
    // Looks along the camera's forward, not at its position, so the balloon stays parallel to the
    // screen even near the edges. The flat width and height sums in FitOnScreen count on that.
    t.LookAt(t.Position() + ct.Forward(), ct.Up());
    FitOnScreen();
}

void SpeechBubble::FitOnScreen() {
    engine::SceneObject* view = View.Get();
    if (!view || !started_) return;
    // Each frame starts again from the authored placement: the follow moves the balloon's root,
    // and only the visible part is slid or shrunk to fit.
    engine::Transform& vt = view->GetTransform();
    vt.SetLocalPosition(viewLocalPosition_);
    vt.SetLocalScale(viewLocalScale_);
    bool close = false;
    engine::Camera* cam = engine::Camera::Main();
    if (shown_ && cam && !cam->Orthographic && Size.x > 0.0f && Size.y > 0.0f) {
        const engine::Transform& ct = cam->GetTransform();
        const glm::vec3 right = ct.Right(), up = ct.Up();
        const glm::vec3 at = vt.Position();
        const glm::vec3 rel = at - ct.Position();
        const float depth = glm::dot(rel, ct.Forward());
        // Read after the reset above, so last frame's shrink is not counted twice. It includes the
        // root's scale, so a balloon in mid-pop is fitted at its present size.
        const glm::vec3 scale = vt.LossyScale();
        float halfW = 0.5f * Size.x * std::abs(scale.x), halfH = 0.5f * Size.y * std::abs(scale.y);
        // Half the view's width and height at the balloon's depth.
        const float viewH = std::max(depth, 0.0f) * std::tan(glm::radians(cam->FieldOfView) * 0.5f);
        const float viewW = viewH * cam->Aspect();
        // The tightest limit wins, and the 1 keeps a distant balloon from being enlarged. With the
        // default limits, halfW 2.05 in viewW 2 gives 0.6 * 2 / 2.05, about 0.59, and halfH 0.7 in
        // viewH 3 gives about 1.07, so k is 0.59.
        float k = 1.0f;
        if (halfW > 0.0f && halfH > 0.0f)
            k = std::min({1.0f, MaxScreenWidth * viewW / halfW, MaxScreenHeight * viewH / halfH});
        // A balloon behind the camera has a negative depth and is caught by the first test.
        if (depth <= cam->NearClipPlane || !(k >= kSmallestFit)) {
            close = true;
        } else {
            if (k < 1.0f) {
                vt.SetLocalScale(viewLocalScale_ * k);
                halfW *= k;
                halfH *= k;
            }
            // Offsets from the middle of the picture, in world units at the balloon's depth. With
            // viewW 2 and halfW 1.2, xLim is 2 * 0.96 - 1.2 = 0.72, so a balloon at x 1.5 slides
            // 0.78 back. The min and max hold each lower limit at or below its upper one, which
            // std::clamp requires.
            const float x = glm::dot(rel, right), y = glm::dot(rel, up);
            const float xLim = std::max(0.0f, viewW * (1.0f - kSideMargin) - halfW);
            const float yLo = std::min(0.0f, -viewH * (1.0f - kSideMargin) + halfH);
            const float yHi = std::max(yLo, viewH * (1.0f - kTopMargin) - halfH);
            const float dx = std::clamp(x, -xLim, xLim) - x, dy = std::clamp(y, yLo, yHi) - y;
            // The slide runs across the view, not along it, so the depth and the sizes worked out
            // from it still hold.
            if (dx != 0.0f || dy != 0.0f) vt.SetPosition(at + right * dx + up * dy);
        }
    }
    // View is switched only when the answer changes. While the balloon is hidden `close` stays
    // false, which also clears an old tooClose_.
    if (close != tooClose_) {
        tooClose_ = close;
        ApplyVisibility();
    }
}

void SpeechBubble::ApplyVisibility() {
    if (View) View->SetActive(shown_ && !tooClose_);
}

void SpeechBubble::OnDestroy() { scaleTween_.Kill(); }

// `k` is the share of the remaining gap to close: FollowSpeed 8 and a frame of 0.02 s give 0.16. A
// slow frame of 0.2 s would give 1.6 and overshoot the target, so it is clamped to 1.
void SpeechBubble::Follow(float k) {
    if (!TargetFollow) return;
    engine::Transform& t = GetTransform();
    const glm::vec3 p = t.Position();
    const glm::vec3 goal = TargetFollow->GetTransform().Position() + FollowOffset;
    t.SetPosition(p + (goal - p) * std::clamp(k, 0.0f, 1.0f));
}

void SpeechBubble::SetText(const std::string& text) {
    if (TextField) TextField->SetText(text);
    FitToText();
}

void SpeechBubble::FitToText() {
    engine::TextMesh* text = TextField.Get();
    engine::SceneObject* view = View.Get();
    if (FitPadding <= 0.0f || !text || !view) return;
    // The balloon's words are Chinese: a glyph is about an em wide.
    size_t glyphs = 0;
    // Counts UTF-8 characters, not bytes, by skipping continuation bytes (those starting with bits
    // 10). A Chinese character of three bytes adds one.
    for (unsigned char c : text->Text) glyphs += (c & 0xC0) != 0x80;
    const float em = text->CharacterSize * float(text->FontSize) * 0.1f;
    // Empty text still gets the width of one glyph, so the balloon does not collapse to its
    // padding.
    const float width = std::max(1.0f, float(glyphs)) * em * std::abs(text->GetTransform().LocalScale().x) + FitPadding;
    engine::Transform& vt = view->GetTransform();
    engine::Transform* back = vt.Find("Back");
    engine::Transform* rim = vt.Find("Rim");
    if (!back || !rim) return;
    // Taken before either box changes, so the rim keeps the same border at any text length: a back
    // of 4 in a rim of 4.2 keeps 0.2.
    const float rimExtra = rim->LocalScale().x - back->LocalScale().x;
    glm::vec3 s = back->LocalScale();
    back->SetLocalScale({width, s.y, s.z});
    s = rim->LocalScale();
    rim->SetLocalScale({width + rimExtra, s.y, s.z});
    // FitOnScreen measures with Size, so it must follow the new rim.
    Size.x = width + rimExtra;
}

const std::string& SpeechBubble::Text() const { return TextField ? TextField->Text : kNoText; }

bool SpeechBubble::IsShown() const { return View && shown_; }

bool SpeechBubble::IsDrawn() const { return View && shown_ && !tooClose_ && View->ActiveInHierarchy(); }

void SpeechBubble::ScaleTo(float factor, bool growing) {
    // Only one tween may drive the root's scale. A Hide left running under a new Show would fight
    // it and then clear shown_ at its end.
    scaleTween_.Kill();
    if (!started_) originScale = GetTransform().LocalScale();
    engine::Ref<engine::SceneObject> self(GetSceneObject());
    engine::Ref<SpeechBubble> bubble(this);
    const glm::vec3 end = originScale * factor;
    scaleTween_ = engine::TweenManager::Instance()
                      .To<glm::vec3>([self] { return self ? self->GetTransform().LocalScale() : glm::vec3(1.0f); },
                                     [self](glm::vec3 s) {
                                         if (self) self->GetTransform().SetLocalScale(s);
                                     },
                                     end, kPopSeconds)
                      .SetEase(growing ? engine::EaseType::InSine : engine::EaseType::OutSine)
                      .SetLink(engine::LinkTo(this));
    // The balloon must stay visible while it shrinks, so shown_ drops only at the end; until then
    // IsShown still answers true after Hide.
    if (!growing)
        scaleTween_.OnComplete([bubble] {
            if (!bubble) return;
            bubble->shown_ = false;
            bubble->ApplyVisibility();
        });
}

void SpeechBubble::Show(bool instantly) {
    shown_ = true;
    ApplyVisibility();
    if (!started_) originScale = GetTransform().LocalScale();
    if (instantly) {
        scaleTween_.Kill();
        GetTransform().SetLocalScale(originScale);
        return;
    }
    GetTransform().SetLocalScale(originScale * 0.5f);
    ScaleTo(1.0f, true);
}

void SpeechBubble::Hide(bool instantly) {
    if (instantly) {
        scaleTween_.Kill();
        shown_ = false;
        ApplyVisibility();
        return;
    }
    ScaleTo(0.5f, false);
}
