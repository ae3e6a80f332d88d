/*
 * Pops a line of text up with a scale animation and takes it away again after a set time or on
 * request. Show starts a countdown, Update runs it down and calls Hide, and Hide shrinks the line
 * before disabling the text. Both animations share one tween slot, so the newer replaces the
 * older.
 */
#include "screens/kit/SimpleMessage.h"

#include <cmath>
#include <limits>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/RectTransform.h"

void SimpleMessage::Find() {
    // Show can come before Start, so each path looks the text up for itself; an assigned one is
    // kept.
    if (!_textfield) _textfield = GetComponent<engine::Text>();
}

void SimpleMessage::Start() {
    Find();
    // A message shown before Start must stay visible, which is what shown_ records.
    if (_textfield && !shown_) _textfield->SetEnabled(false);
}

void SimpleMessage::ApplyOptions(const ProtoUIFontOptions& options) {
    Find();
    if (!_textfield) return;
    _textfield->FontSize = options.size;
    _textfield->Color = options.color;
}

void SimpleMessage::Show(const std::string& message, float duration, float verticalAlignment, const ProtoUIFontOptions& options) {
    ApplyOptions(options);
    Show(message, duration, verticalAlignment);
}

void SimpleMessage::Show(const std::string& message, float duration, float verticalAlignment) {
    Find();
    shown_ = true;
    if (_textfield) {
        _textfield->SetEnabled(true);
        _textfield->SetText(message);
        if (auto* rect = _textfield->GetRectTransform()) rect->SetPivot({0.5f, 1.0f - verticalAlignment});
    }
    // Despite its name this is the time left. A duration of zero or less becomes the largest
    // float, from which subtracting a frame's time changes nothing, so the line stays.
    _elapsedTime = duration > 0.0f ? duration : std::numeric_limits<float>::max();
    engine::Transform& t = GetTransform();
    // A closing animation still running would go on shrinking the new line.
    scaleTween_.Kill();
    t.SetLocalScale(glm::vec3(0.3f));
    scaleTween_ = engine::TweenManager::Instance()
                      .To<glm::vec3>([&t] { return t.LocalScale(); }, [&t](glm::vec3 s) { t.SetLocalScale(s); }, glm::vec3(1.0f), 0.12f)
                      .SetEase(engine::EaseType::OutBack)
                      .SetLink(engine::LinkTo(this));
}

void SimpleMessage::Hide() {
    engine::Transform& t = GetTransform();
    scaleTween_.Kill();
    engine::Ref<engine::Text> text = _textfield;
    scaleTween_ = engine::TweenManager::Instance()
                      .To<glm::vec3>([&t] { return t.LocalScale(); }, [&t](glm::vec3 s) { t.SetLocalScale(s); }, glm::vec3(0.0f), 0.12f)
                      .SetEase(engine::EaseType::InBack)
                      .SetLink(engine::LinkTo(this))
                      .OnComplete([text] {
                          // Disabled only at the end, so the text remains visible while it
                          // shrinks.
                          if (text) text->SetEnabled(false);
                      });
}

void SimpleMessage::Update() {
    if (_elapsedTime > 0.0f) {
        _elapsedTime -= engine::Time::DeltaTime();
        // Landing exactly on zero would read as "already hidden" and keep the line up for good.
        if (_elapsedTime == 0.0f) _elapsedTime = -std::numeric_limits<float>::min();
    } else if (_elapsedTime < 0.0f) {
        // Set to zero, the idle state, so that Hide is called once per countdown and not on each
        // following frame.
        _elapsedTime = 0.0f;
        Hide();
    }
}

static engine::TypeBuilder<SimpleMessage> g_simpleMessageType =
    engine::TypeBuilder<SimpleMessage>("SimpleMessage").Base<engine::Component>().Field("_textfield", &SimpleMessage::_textfield);
