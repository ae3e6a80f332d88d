#include "UiFixture.h"

#include "engine/ui/SafeArea.h"
#include "engine/ui/WindowFill.h"

using namespace engine;
using uitest::ExpectRect;

namespace {

struct Window {
    glm::vec2 size;
    float match;  // 0 width, 1 height
    float scale;  // window pixels per canvas unit
};

class RectLayout : public uitest::UiFixture {};

// One canvas, four kinds of element, laid out again as the window changes size and shape.
TEST_F(RectLayout, AnchorsPivotsAndOffsetsFollowTheWindow) {
    Canvas* canvas = ui::CreateCanvas("Canvas");
    Transform* root = &canvas->GetTransform();

    RectTransform* corner = ui::CreateElement("Corner", root, {340, 110});  // pinned to the top right
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    corner->SetAnchoredPosition({-40, -170});

    RectTransform* bar = ui::CreateElement("Bar", root, {-40, 200});  // stretched along the bottom
    bar->SetAnchors({0, 0}, {1, 0});
    bar->SetPivot({0.5f, 0});
    bar->SetAnchoredPosition({0, 30});

    RectTransform* centre = ui::CreateElement("Centre", root, {200, 100});
    centre->SetAnchoredPosition({100, -50});

    RectTransform* half = ui::CreateElement("Half", &bar->GetTransform());  // left half of the bar, inset
    half->SetAnchors({0, 0}, {0.5f, 1});
    half->SetPivot({0, 0});
    half->SetOffsetMin({10, 10});
    half->SetOffsetMax({-10, -10});

    const Window windows[] = {
        {{540, 960}, 0, 0.5f},
        {{1080, 1920}, 0, 1.0f},
        {{720, 1600}, 0, 720.0f / 1080.0f},
        {{720, 1600}, 1, 1600.0f / 1920.0f},
        {{1000, 1000}, 0.5f, std::sqrt((1000.0f / 1080.0f) * (1000.0f / 1920.0f))},
    };
    for (const Window& w : windows) {
        Screen(w.size);
        canvas->MatchWidthOrHeight = w.match;
        app.Frame();
        const std::string at = std::to_string(int(w.size.x)) + "x" + std::to_string(int(w.size.y)) + " match " + std::to_string(w.match);
        const float s = w.scale, W = w.size.x, H = w.size.y;
        EXPECT_NEAR(canvas->CurrentScale(), s, 1e-4f) << at;
        ExpectRect(PixelRect(corner), {W - 380 * s, H - 280 * s, 340 * s, 110 * s}, "corner " + at);
        ExpectRect(PixelRect(bar), {20 * s, 30 * s, W - 40 * s, 200 * s}, "bar " + at);
        ExpectRect(PixelRect(centre), {W / 2, H / 2 - 100 * s, 200 * s, 100 * s}, "centre " + at);
        ExpectRect(PixelRect(half), {30 * s, 40 * s, (W - 40 * s) / 2 - 20 * s, 180 * s}, "half " + at);
    }
}

TEST_F(RectLayout, MovingTheLocalPositionMovesTheAnchoredPosition) {
    // Tweens move elements through their Transform; the layout must keep the move, not undo it.
    Canvas* canvas = ui::CreateCanvas("Canvas");
    RectTransform* e = ui::CreateElement("E", &canvas->GetTransform(), {100, 100});
    e->SetAnchors({0, 0}, {0, 0});
    e->SetAnchoredPosition({200, 300});
    app.Frame();
    glm::vec3 lp = e->GetTransform().LocalPosition();
    e->GetTransform().SetLocalPosition(lp + glm::vec3(15, -5, 0));
    app.Frame();
    EXPECT_EQ(e->AnchoredPosition(), glm::vec2(215, 295));
    ExpectRect(PixelRect(e), {(215 - 50) * 0.5f, (295 - 50) * 0.5f, 50, 50}, "moved");
    // The parent growing still re-anchors it.
    e->SetAnchors({1, 0}, {1, 0});
    app.Frame();
    ExpectRect(PixelRect(e), {540 + (215 - 50) * 0.5f, (295 - 50) * 0.5f, 50, 50}, "re-anchored");
}

TEST_F(RectLayout, SafeAreaKeepsContentOutOfTheNotch) {
    Canvas* canvas = ui::CreateCanvas("Canvas");
    RectTransform* safe = ui::CreateElement("Safe", &canvas->GetTransform());
    safe->GetSceneObject()->AddComponent<SafeArea>();
    RectTransform* top = ui::CreateElement("TopBar", &safe->GetTransform(), {0, 100});
    top->SetAnchors({0, 1}, {1, 1});
    top->SetPivot({0.5f, 1});
    ui->SetSafeArea({0, 40, 540, 860});  // 60 px notch at the top, 40 px home bar at the bottom
    app.Frame();
    ExpectRect(PixelRect(safe), {0, 40, 540, 860}, "safe");
    ExpectRect(PixelRect(top), {0, 850, 540, 50}, "top bar under the notch");
    ui->SetSafeArea({0, 0, -1, -1});  // the whole window again
    app.Frame();
    ExpectRect(PixelRect(top), {0, 910, 540, 50}, "top bar at the top");
}

}  // namespace

namespace {

// A portrait layout on any window: Expand keeps the whole reference screen in view and a wide
// window keeps the canvas to a centred play area of at most MaxAspect; a top-right corner element
// stays at the play area's corner, not the window's.
TEST_F(RectLayout, ExpandInAPortraitPlayAreaFitsTheReferenceScreenOnEveryShape) {
    Canvas* canvas = ui::CreateCanvas("Canvas");
    canvas->ScreenMatchMode = CanvasScreenMatchMode::Expand;
    canvas->MaxAspect = 9.0f / 16.0f;
    RectTransform* corner = ui::CreateElement("Corner", &canvas->GetTransform(), {100, 100});
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    RectTransform* safe = ui::CreateElement("Safe", &canvas->GetTransform());
    safe->GetSceneObject()->AddComponent<SafeArea>();
    struct Case {
        glm::vec2 window;
        glm::vec4 area;  // x, y, w, h in pixels
        float scale;
    };
    const Case cases[] = {
        {{540, 960}, {0, 0, 540, 960}, 0.5f},
        {{540, 1260}, {0, 0, 540, 1260}, 0.5f},  // taller than the reference: the width decides
        {{768, 1024}, {96, 0, 576, 1024}, 576.0f / 1080.0f},  // wider: a centred 9:16 column
        {{1280, 720}, {437, 0, 405, 720}, 0.375f},
    };
    for (const Case& c : cases) {
        Screen(c.window);
        app.Frame();
        const std::string at = std::to_string(int(c.window.x)) + "x" + std::to_string(int(c.window.y));
        EXPECT_NEAR(canvas->CurrentScale(), c.scale, 1e-4f) << at;
        ExpectRect(PixelRect(canvas->GetRectTransform()), c.area, "canvas " + at);
        glm::vec4 k = PixelRect(corner);
        EXPECT_NEAR(k.x + k.z, c.area.x + c.area.z, 0.05f) << "corner " << at;
        EXPECT_NEAR(k.y + k.w, c.area.w, 0.05f) << "corner " << at;
        ExpectRect(PixelRect(safe), c.area, "safe area " + at);
    }
}

}  // namespace

namespace {

// A dim behind an end screen covers the whole window, not only the portrait play area.
TEST_F(RectLayout, WindowFillStretchesABackdropPastThePlayArea) {
    Canvas* canvas = ui::CreateCanvas("Canvas");
    canvas->ScreenMatchMode = CanvasScreenMatchMode::Expand;
    canvas->MaxAspect = 9.0f / 16.0f;
    RectTransform* view = ui::CreateElement("View", &canvas->GetTransform());
    view->Stretch();
    RectTransform* dim = ui::CreateElement("Dim", &view->GetTransform());
    dim->GetSceneObject()->AddComponent<WindowFill>();
    for (glm::vec2 w : {glm::vec2(540, 960), glm::vec2(1280, 720), glm::vec2(800, 800)}) {
        Screen(w);
        app.Frame();
        ExpectRect(PixelRect(dim), {0, 0, w.x, w.y}, "dim at " + std::to_string(int(w.x)) + "x" + std::to_string(int(w.y)));
    }
}

}  // namespace
