// A UI under a portrait window of a chosen size, with a finger driven through the input queue one
// frame per step, and a painter that records what would be drawn (no GL needed).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/input/Input.h"
#include "engine/render/UiDraw.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

// Measures every code point as half the size wide (CJK as the full size) and lines as 1.2 × size.
inline glm::vec2 FakeMeasure(const std::string& s, float size) {
    float w = 0;
    for (size_t i = 0; i < s.size();) {
        uint32_t c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        w += n >= 3 ? size : size * 0.5f;
        i += n;
    }
    return {w, size * 1.2f};
}

struct RecordingPainter : engine::IUiPainter {
    struct TextCall {
        std::string text;
        glm::vec2 baseline;
        float size;
        glm::vec4 color;
        glm::vec4 clip;
    };
    std::vector<std::vector<engine::UiVertex>> batches;
    std::vector<glm::vec4> clips;
    std::vector<TextCall> texts;
    void DrawTriangles(const engine::UiVertex* v, size_t n, const engine::Texture*, const glm::vec4& clip) override {
        batches.emplace_back(v, v + n);
        clips.push_back(clip);
    }
    glm::vec2 MeasureText(const std::string& s, float size, const engine::Font*) override { return FakeMeasure(s, size); }
    void DrawText(const std::string& s, glm::vec2 baseline, float size, const glm::vec4& color, const engine::Font*,
                  const glm::vec4& clip) override {
        texts.push_back({s, baseline, size, color, clip});
    }
};

struct UiFixture : ::testing::Test {
    engine::App app;
    engine::UiSystem* ui = nullptr;

    void SetUp() override {
        engine::Input::Reset();
        Screen({540, 960});
        ui = engine::UiSystem::Ensure();
    }
    void TearDown() override { engine::Input::Reset(); }

    void Screen(glm::vec2 size) { engine::Input::SetScreenSize(size); }

    // One frame each: the finger goes down, moves, lifts.
    void Down(glm::vec2 p) {
        engine::Input::QueueButton(0, true, p);
        app.Frame();
    }
    void Move(glm::vec2 p) {
        engine::Input::QueueMove(p);
        app.Frame();
    }
    void Up(glm::vec2 p) {
        engine::Input::QueueButton(0, false, p);
        app.Frame();
    }
    void Tap(glm::vec2 p) {
        Down(p);
        Up(p);
    }

    // Window-pixel rectangle (x, y, w, h) of an element, after laying the UI out.
    glm::vec4 PixelRect(engine::RectTransform* rt) {
        ui->UpdateLayout();
        glm::vec2 c[4];
        EXPECT_TRUE(rt->GetScreenCorners(c));
        glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
        glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
        return {lo, hi - lo};
    }
};

inline void ExpectRect(glm::vec4 got, glm::vec4 want, const std::string& what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 0.05f) << what << " component " << i;
}

}  // namespace uitest
