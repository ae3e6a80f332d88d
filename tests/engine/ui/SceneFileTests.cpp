// Screens are authored as scene files: the toolkit's fields must be settable from JSON and its
// references resolvable, and bad values must be reported by file and field.
#include "UiFixture.h"

#include "engine/core/ContentDir.h"
#include "engine/core/Log.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

using namespace engine;

namespace {

// References are written as "#" plus an object's id. "#play" points back at the object that holds
// the button, while "#content" is used before the object with that id appears, so resolving must
// work in both directions. The numbers are in canvas units, twice the pixel values at the 540-wide
// window used below.
const char* kStartScreen = R"({"objects": [
  {"name": "StartScreen", "components": [
     {"type": "RectTransform"},
     {"type": "Canvas", "SortOrder": 2, "MatchWidthOrHeight": 0},
     {"type": "CanvasGroup", "Alpha": 0.5}],
   "children": [
     {"name": "Title", "components": [
        {"type": "RectTransform", "AnchorMin": [0.5, 1], "AnchorMax": [0.5, 1], "Pivot": [0.5, 1],
         "AnchoredPosition": [0, -100], "SizeDelta": [800, 200]},
        {"type": "Text", "Text": "第 1 关", "FontSize": 96, "Alignment": 4, "Color": [1, 0.9, 0.3, 1]}]},
     {"name": "Play", "id": "play", "components": [
        {"type": "RectTransform", "AnchorMin": [0.5, 0], "AnchorMax": [0.5, 0], "Pivot": [0.5, 0],
         "AnchoredPosition": [0, 200], "SizeDelta": [400, 160]},
        {"type": "Image", "Shape": 1, "CornerRadius": 40, "Color": [0.2, 0.8, 0.3, 1]},
        {"type": "Button", "TargetGraphic": "#play", "PressedColor": [0.5, 0.5, 0.5, 1]}]},
     {"name": "Volume", "components": [
        {"type": "RectTransform", "SizeDelta": [600, 40]},
        {"type": "Image", "Type": 3, "FillAmount": 0.25},
        {"type": "Slider", "MinValue": 0, "MaxValue": 4, "Value": 1, "WholeNumbers": true}]},
     {"name": "Tabs", "components": [
        {"type": "RectTransform", "SizeDelta": [1000, 600]},
        {"type": "Mask", "ShowMaskGraphic": false},
        {"type": "ScrollRect", "Paging": true, "Vertical": false, "Content": "#content"}],
      "children": [{"name": "Content", "id": "content", "components": [{"type": "RectTransform"}]}]}
   ]}
]})";

TEST(UiSceneFiles, BuildAWorkingScreenFromJson) {
    coretest::ContentDir dir;
    dir.Write("scenes/Start.json", kStartScreen);
    AppConfig cfg;
    // Set before the App is constructed from this config, so that the relative scene path resolves
    // inside the test's own folder.
    cfg.contentDir = dir.Path();
    App app(cfg);
    // Input is static and outlives a single App, so a press or screen size from an earlier test
    // has to be cleared. This test does without the fixture and sets up the window itself.
    Input::Reset();
    Input::SetScreenSize({540, 960});
    UiSystem* ui = UiSystem::Ensure();
    ASSERT_NE(app.LoadSceneFileImmediate("scenes/Start.json", 1), nullptr);
    app.Frame();

    auto* button = FindObjectOfType<Button>();
    ASSERT_TRUE(button);
    // The id names an object, but the field wants a Graphic, so the reference must end at that
    // object's Image.
    EXPECT_EQ(button->TargetGraphic.Get(), button->GetComponent<Graphic>());
    auto* text = FindObjectOfType<Text>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), "第 1 关");
    // The file gives the enum as the number 4.
    EXPECT_EQ(text->Alignment, TextAnchor::MiddleCenter);
    auto* slider = FindObjectOfType<Slider>();
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    // Reading the size through Content also needs "#content" to have been resolved.
    EXPECT_FLOAT_EQ(FindObjectOfType<ScrollRect>()->Content->Size().x, 0.0f);  // no pages yet
    // The search by base type finds the Mask from the file, and the cast confirms it is the
    // derived type and not a plain RectMask.
    EXPECT_TRUE(dynamic_cast<Mask*>(FindObjectOfType<RectMask>()));

    // The button sits 100 px above the bottom, centred, 200 × 80 px.
    EXPECT_EQ(ui->Raycast({270, 140}), button->GetComponent<Graphic>());
    int clicks = 0;
    // Declared after clicks, so the connection is destroyed before the counter its callback refers
    // to.
    ScopedConnection c = button->onClick.Subscribe([&] { ++clicks; });
    // Middle of the button: its bottom edge is 200 * 0.5 = 100 pixels up and it is 80 high, so its
    // centre is at y 140.
    Input::QueueButton(0, true, {270, 140});
    app.Frame();
    EXPECT_TRUE(button->IsPressed());
    for (int i = 0; i < 10; ++i) app.Frame();  // a tenth of a second of fade
    // The tint reaches PressedColor itself and is kept apart from the image's own green, which is
    // not multiplied in here.
    EXPECT_EQ(button->GetComponent<Graphic>()->Tint(), glm::vec4(0.5f, 0.5f, 0.5f, 1));
    Input::QueueButton(0, false, {270, 140});
    app.Frame();
    EXPECT_EQ(clicks, 1);

    uitest::RecordingPainter p;
    ui->Draw(p);
    // The title is the only text, since a button built from the file gets no label of its own.
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_FLOAT_EQ(p.texts[0].color.a, 0.5f);  // the group's alpha
    // MatchWidthOrHeight 0 scales by width alone: 540 / 1080 = 0.5, so font size 96 becomes 48.
    EXPECT_FLOAT_EQ(p.texts[0].size, 48.0f);
}

// A string where a number belongs must fail the whole load with a null result, not give a scene
// with the field skipped. The file and the field are looked up separately, so they may be in one
// error message or two.
TEST(UiSceneFiles, BadValuesAreReportedByFileAndField) {
    coretest::ContentDir dir;
    dir.Write("scenes/Bad.json", R"({"objects": [{"name": "S", "components": [
        {"type": "Canvas"}, {"type": "Image", "FillAmount": "half"}]}]})");
    AppConfig cfg;
    cfg.contentDir = dir.Path();
    App app(cfg);
    // Must exist before the load, because the errors are logged during that call.
    LogCapture log;
    EXPECT_EQ(app.LoadSceneFileImmediate("scenes/Bad.json", 1), nullptr);
    EXPECT_TRUE(log.Contains("scenes/Bad.json", LogLevel::Error));
    EXPECT_TRUE(log.Contains("FillAmount", LogLevel::Error));
    // The app must still be able to run a frame after the failed load.
    app.Frame();
}

}  // namespace
