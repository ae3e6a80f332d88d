#include "UiFixture.h"

#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using uitest::ExpectRect;

namespace {

class Controls : public uitest::UiFixture {
protected:
    Canvas* canvas = nullptr;
    void SetUp() override {
        UiFixture::SetUp();
        canvas = ui::CreateCanvas("Canvas");
    }
};

TEST_F(Controls, ToggleFlipsOnClickAndShowsItsCheckmark) {
    Image* box = ui::CreateImage("Sound", &canvas->GetTransform(), {200, 200}, glm::vec4(1));
    Image* check = ui::CreateImage("Check", &box->GetTransform(), {100, 100}, glm::vec4(0, 1, 0, 1));
    check->RaycastTarget = false;
    auto* toggle = box->GetSceneObject()->AddComponent<Toggle>();
    toggle->Checkmark = check;
    std::vector<bool> seen;
    ScopedConnection c = toggle->onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
    app.Frame();
    ASSERT_TRUE(toggle->IsOn());
    Tap({270, 480});
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(check->Enabled());
    Tap({270, 480});
    EXPECT_TRUE(check->Enabled());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    toggle->SetIsOnWithoutNotify(false);  // loading a setting does not raise the event
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(check->Enabled());
}

TEST_F(Controls, SliderFollowsThePressAndTheDrag) {
    // Track of 800 units (400 px) centred on the window, x from 70 to 470 px.
    Image* track = ui::CreateImage("Volume", &canvas->GetTransform(), {800, 60}, glm::vec4(0.3f));
    RectTransform* area = ui::CreateElement("FillArea", &track->GetTransform());
    area->Stretch();
    RectTransform* fill = ui::CreateImage("Fill", &area->GetTransform(), {0, 0}, glm::vec4(1))->GetRectTransform();
    fill->GetSceneObject()->GetComponent<Image>()->RaycastTarget = false;
    auto* slider = track->GetSceneObject()->AddComponent<Slider>();
    slider->FillRect = fill;
    slider->MinValue = 0;
    slider->MaxValue = 10;
    std::vector<float> seen;
    ScopedConnection c = slider->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
    app.Frame();

    Down({70 + 400 * 0.25f, 480});
    EXPECT_NEAR(slider->Value(), 2.5f, 1e-3f);
    EXPECT_NEAR(fill->AnchorMax().x, 0.25f, 1e-4f);
    Move({70 + 400 * 0.8f, 490});
    EXPECT_NEAR(slider->Value(), 8.0f, 1e-3f);
    Move({900, 490});  // past the end: clamped
    Up({900, 490});
    EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
    EXPECT_EQ(seen.back(), 10.0f);

    slider->WholeNumbers = true;
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->Value(), 3.0f);
    slider->SetValue(std::nanf(""));  // a bad value from a console or a save file stays in range
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
}

// The shop's tabs: three pages the width of the view; a swipe turns one page, a short slow drag
// springs back, a fast flick turns a page even when short.
class Paging : public Controls {
protected:
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<int> pages;
    ScopedConnection conn;
    void SetUp() override {
        Controls::SetUp();
        Image* view = ui::CreateImage("Tabs", &canvas->GetTransform(), {1000, 1200}, glm::vec4(1));  // 500 × 600 px
        content = ui::CreateElement("Content", &view->GetTransform());
        for (int i = 0; i < 3; ++i) ui::CreateImage("Page" + std::to_string(i), &content->GetTransform(), {10, 10}, glm::vec4(1));
        scroll = view->GetSceneObject()->AddComponent<ScrollRect>();
        scroll->Content = content;
        scroll->Vertical = false;
        scroll->Paging = true;
        conn = scroll->onPageChanged.Subscribe([this](int p) { pages.push_back(p); });
        app.Frame();
    }
    void Settle() {
        for (int i = 0; i < 90; ++i) app.Frame();
    }
    // Moves the finger from x0 to x1 (pixels) in `steps` frames.
    void Swipe(float x0, float x1, int steps) {
        Down({x0, 480});
        for (int i = 1; i <= steps; ++i) Move({x0 + (x1 - x0) * float(i) / float(steps), 480});
        Up({x1, 480});
    }
};

TEST_F(Paging, PagesAreLaidOutSideBySideTheSizeOfTheView) {
    EXPECT_EQ(scroll->PageCount(), 3);
    ExpectRect(PixelRect(content->GetTransform().Children()[1]->GetSceneObject()->GetComponent<RectTransform>()), {520, 180, 500, 600},
               "page 1, right of the view");
}

TEST_F(Paging, SwipesTurnOnePageAndSnap) {
    Swipe(400, 100, 30);  // 300 px of a 500 px page, slowly
    Settle();
    EXPECT_EQ(scroll->CurrentPage(), 1);
    EXPECT_NEAR(content->AnchoredPosition().x, -1000.0f, 0.5f);

    Swipe(400, 350, 30);  // a short slow drag springs back
    Settle();
    EXPECT_EQ(scroll->CurrentPage(), 1);
    EXPECT_NEAR(content->AnchoredPosition().x, -1000.0f, 0.5f);

    Swipe(400, 330, 2);  // short but fast: the next page
    Settle();
    EXPECT_EQ(scroll->CurrentPage(), 2);
    Swipe(400, 50, 10);  // no page after the last
    Settle();
    EXPECT_EQ(scroll->CurrentPage(), 2);
    EXPECT_NEAR(content->AnchoredPosition().x, -2000.0f, 0.5f);
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));

    scroll->ScrollToPage(0, true);
    EXPECT_NEAR(content->AnchoredPosition().x, 0.0f, 1e-3f);
    scroll->ScrollToPage(7);  // out of range: the last page
    EXPECT_EQ(scroll->CurrentPage(), 2);
}

}  // namespace
