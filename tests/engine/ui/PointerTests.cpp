#include "UiFixture.h"

#include <glm/gtc/epsilon.hpp>

#include "engine/render/Camera.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

namespace {

class HitTesting : public uitest::UiFixture {
protected:
    Canvas* canvas = nullptr;
    Image* back = nullptr;
    void SetUp() override {
        UiFixture::SetUp();
        canvas = ui::CreateCanvas("Canvas");
        back = ui::CreateImage("Back", &canvas->GetTransform(), {0, 0}, glm::vec4(1));
        back->GetRectTransform()->Stretch();
    }
    // Window centre: canvas units are half pixels at 540 × 960.
    static constexpr glm::vec2 kCentre{270, 480};
    std::vector<std::string> NamesUnder(glm::vec2 p) {
        ui->UpdateLayout();
        app.Frame();
        std::vector<Graphic*> hits;
        ui->RaycastAll(p, hits);
        std::vector<std::string> names;
        for (Graphic* g : hits) names.push_back(g->GetName());
        return names;
    }
};

TEST_F(HitTesting, TopMostFirstAcrossSiblingsChildrenAndCanvases) {
    Image* a = ui::CreateImage("A", &canvas->GetTransform(), {200, 200}, glm::vec4(1));
    ui::CreateImage("AChild", &a->GetTransform(), {100, 100}, glm::vec4(1));
    ui::CreateImage("B", &canvas->GetTransform(), {200, 200}, glm::vec4(1));  // later sibling, drawn over A
    EXPECT_EQ(NamesUnder(kCentre), (std::vector<std::string>{"B", "AChild", "A", "Back"}));

    // A canvas with a higher sort order is above, whichever was made first.
    Canvas* popup = ui::CreateCanvas("Popup", 10);
    ui::CreateImage("Dialog", &popup->GetTransform(), {100, 100}, glm::vec4(1));
    Canvas* hud = ui::CreateCanvas("Hud", -5);
    ui::CreateImage("Hud", &hud->GetTransform(), {100, 100}, glm::vec4(1));
    EXPECT_EQ(NamesUnder(kCentre), (std::vector<std::string>{"Dialog", "B", "AChild", "A", "Back", "Hud"}));
    EXPECT_EQ(ui->Raycast(kCentre)->GetName(), "Dialog");
    EXPECT_EQ(ui->Raycast({1000, 1000}), nullptr);  // off the window
}

TEST_F(HitTesting, GroupsTargetsAndInactiveObjectsLetPressesThrough) {
    Image* panel = ui::CreateImage("Panel", &canvas->GetTransform(), {400, 400}, glm::vec4(1));
    Image* label = ui::CreateImage("Label", &panel->GetTransform(), {100, 100}, glm::vec4(1));
    EXPECT_EQ(NamesUnder(kCentre).front(), "Label");

    label->RaycastTarget = false;
    EXPECT_EQ(NamesUnder(kCentre).front(), "Panel");

    auto* group = panel->GetSceneObject()->AddComponent<CanvasGroup>();
    group->BlocksRaycasts = false;  // a fading overlay the finger goes through
    EXPECT_EQ(NamesUnder(kCentre), (std::vector<std::string>{"Back"}));
    // A child group that ignores its parents takes presses again.
    label->RaycastTarget = true;
    auto* own = label->GetSceneObject()->AddComponent<CanvasGroup>();
    own->IgnoreParentGroups = true;
    EXPECT_EQ(NamesUnder(kCentre).front(), "Label");

    group->BlocksRaycasts = true;
    panel->GetSceneObject()->SetActive(false);
    EXPECT_EQ(NamesUnder(kCentre), (std::vector<std::string>{"Back"}));
}

TEST_F(HitTesting, MasksClipWhatIsBelowThem) {
    Image* view = ui::CreateImage("View", &canvas->GetTransform(), {200, 200}, glm::vec4(1));  // 100 px square
    view->GetSceneObject()->AddComponent<RectMask>();
    Image* wide = ui::CreateImage("Wide", &view->GetTransform(), {800, 100}, glm::vec4(1));  // 400 × 50 px
    (void)wide;
    EXPECT_EQ(NamesUnder(kCentre).front(), "Wide");
    EXPECT_EQ(NamesUnder(kCentre + glm::vec2(150, 0)).front(), "Back");  // on Wide, outside the mask

    // Drawing is clipped to the mask's window rectangle too.
    uitest::RecordingPainter p;
    ui->Draw(p);
    ASSERT_FALSE(p.clips.empty());
    bool clipped = false;
    for (const glm::vec4& c : p.clips) clipped |= glm::all(glm::epsilonEqual(c, glm::vec4(220, 430, 100, 100), 0.01f));
    EXPECT_TRUE(clipped);
}

TEST_F(HitTesting, WorldSpaceCanvasesAreSeenThroughTheCameraAndLieUnderOverlays) {
    SceneObject* cam = app.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();  // at the origin looking along +Z
    Canvas* bar = ui::CreateCanvas("HealthBar");
    bar->RenderMode = CanvasRenderMode::WorldSpace;
    bar->GetComponent<RectTransform>()->SetSizeDelta({200, 40});
    bar->GetTransform().SetPosition({0, 0, 10});
    bar->GetTransform().SetLocalScale(glm::vec3(0.01f));  // 2 × 0.4 world units
    Image* fill = ui::CreateImage("Fill", &bar->GetTransform(), {200, 40}, glm::vec4(1));
    back->GetSceneObject()->SetActive(false);
    EXPECT_EQ(NamesUnder(kCentre), (std::vector<std::string>{"Fill"}));
    EXPECT_TRUE(NamesUnder(kCentre + glm::vec2(0, 100)).empty());  // above the bar
    glm::vec2 c[4];
    ASSERT_TRUE(fill->GetRectTransform()->GetScreenCorners(c));
    EXPECT_GT(c[2].y - c[0].y, 1.0f);
    EXPECT_NEAR((c[2].x - c[0].x) / (c[2].y - c[0].y), 5.0f, 0.01f);  // the bar's shape survives the projection
    back->GetSceneObject()->SetActive(true);
    EXPECT_EQ(NamesUnder(kCentre), (std::vector<std::string>{"Back", "Fill"}));
    // Behind the camera it is neither hit nor drawn.
    bar->GetTransform().SetPosition({0, 0, -10});
    EXPECT_EQ(NamesUnder(kCentre), (std::vector<std::string>{"Back"}));
}

// ------------------------------------------------------------------------------------- pointer

class Pointer : public uitest::UiFixture {
protected:
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    int clicks = 0, downs = 0, ups = 0;
    std::vector<ScopedConnection> conns;
    void SetUp() override {
        UiFixture::SetUp();
        canvas = ui::CreateCanvas("Canvas");
        button = ui::CreateButton("Play", &canvas->GetTransform(), "开始", {400, 160});  // 200 × 80 px at the centre
        Watch(button);
    }
    void Watch(Button* b) {
        conns.emplace_back(b->onClick.Subscribe([this] { ++clicks; }));
        conns.emplace_back(b->onPointerDown.Subscribe([this] { ++downs; }));
        conns.emplace_back(b->onPointerUp.Subscribe([this] { ++ups; }));
    }
    static constexpr glm::vec2 kCentre{270, 480};
};

TEST_F(Pointer, TapOnAButtonClicksAndHidesThePressFromGameplay) {
    Down(kCentre);
    EXPECT_EQ(downs, 1);
    EXPECT_TRUE(Input::PointerOverUI());
    EXPECT_TRUE(button->IsPressed());
    app.Frame();
    EXPECT_TRUE(Input::PointerOverUI());  // held
    Up(kCentre);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Input::PointerOverUI());  // the release of a UI press is the UI's too
    EXPECT_FALSE(button->IsPressed());

    // A tap on empty window reaches gameplay.
    Down({30, 30});
    EXPECT_FALSE(Input::PointerOverUI());
    Up({30, 30});
    EXPECT_FALSE(Input::PointerOverUI());
    EXPECT_EQ(clicks, 1);

    // A press and a release queued in the same frame still click.
    Input::QueueButton(0, true, kCentre);
    Input::QueueButton(0, false, kCentre);
    app.Frame();
    app.Frame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(Pointer, ReleasingOffTheButtonIsNoClick) {
    Down(kCentre);
    Move({30, 30});
    EXPECT_FALSE(button->IsPressed());  // the press tint lets go while the finger is off
    Move(kCentre + glm::vec2(5, 5));
    EXPECT_TRUE(button->IsPressed());
    Move({30, 30});
    Up({30, 30});
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 0);
    // Pressing on empty window and sliding onto the button does not click it either.
    Down({30, 30});
    Move(kCentre);
    Up(kCentre);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(Pointer, LockedButtonsTakeThePressButDoNothing) {
    auto* group = canvas->GetSceneObject()->AddComponent<CanvasGroup>();
    group->Interactable = false;
    Tap(kCentre);
    EXPECT_EQ(downs + ups + clicks, 0);
    EXPECT_TRUE(Input::PointerOverUI());
    group->Interactable = true;
    button->Interactable = false;
    Tap(kCentre);
    EXPECT_EQ(downs + ups + clicks, 0);
    button->Interactable = true;
    Tap(kCentre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, AButtonThatDestroysItselfOnPressEndsTheGestureSafely) {
    ScopedConnection c = button->onPointerDown.Subscribe([this] { Destroy(button->GetSceneObject()); });
    Down(kCentre);
    Move(kCentre + glm::vec2(40, 0));
    Up(kCentre + glm::vec2(40, 0));
    EXPECT_EQ(clicks, 0);
    Tap(kCentre);  // and the UI goes on
    EXPECT_FALSE(Input::PointerOverUI());
}

struct EnterExitCounter : Component, IPointerEnterHandler, IPointerExitHandler {
    int enters = 0, exits = 0;
    void OnPointerEnter(const PointerEventData&) override { ++enters; }
    void OnPointerExit(const PointerEventData&) override { ++exits; }
};

TEST_F(Pointer, EnterAndExitFollowTheHoveredElement) {
    auto* counter = button->GetSceneObject()->AddComponent<EnterExitCounter>();
    Move({30, 30});
    Move(kCentre);
    Move(kCentre + glm::vec2(0, 10));  // still on the button
    EXPECT_EQ(counter->enters, 1);
    EXPECT_EQ(counter->exits, 0);
    Move({30, 30});
    EXPECT_EQ(counter->exits, 1);
}

// A button inside a scroll list: a short wobble still clicks it, a drag past the threshold scrolls
// the list instead and is no click.
class ScrollPointer : public Pointer {
protected:
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Button* item = nullptr;
    void SetUp() override {
        Pointer::SetUp();
        button->GetSceneObject()->SetActive(false);
        Image* view = ui::CreateImage("View", &canvas->GetTransform(), {800, 800}, glm::vec4(1));
        view->GetSceneObject()->AddComponent<RectMask>();
        content = ui::CreateElement("Content", &view->GetTransform(), {800, 3000});
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 3000});
        scroll = view->GetSceneObject()->AddComponent<ScrollRect>();
        scroll->Content = content;
        scroll->Horizontal = false;
        scroll->Inertia = false;
        item = ui::CreateButton("Item", &content->GetTransform(), "买", {400, 160});
        item->GetComponent<RectTransform>()->SetAnchors({0.5f, 1}, {0.5f, 1});
        item->GetComponent<RectTransform>()->SetAnchoredPosition({0, -400});  // on the view's centre
        Watch(item);
        app.Frame();
    }
};

TEST_F(ScrollPointer, DragPastTheThresholdScrollsAndIsNoClick) {
    ASSERT_LT(ui->DragThreshold, 20.0f);
    Down(kCentre);
    Move(kCentre + glm::vec2(0, ui->DragThreshold * 0.5f));
    Up(kCentre + glm::vec2(0, ui->DragThreshold * 0.5f));
    EXPECT_EQ(clicks, 1);

    float before = content->AnchoredPosition().y;
    Down(kCentre);
    Move(kCentre + glm::vec2(0, 20));
    Move(kCentre + glm::vec2(0, 60));
    EXPECT_FALSE(item->IsPressed());
    EXPECT_EQ(ups, 2);  // the drag let the button go
    Up(kCentre + glm::vec2(0, 60));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ups, 2);
    // Content follows the finger from the press: 60 px up is 120 canvas units.
    EXPECT_NEAR(content->AnchoredPosition().y - before, 120.0f, 0.5f);
}

TEST_F(ScrollPointer, ListDraggedPastItsEndSpringsBack) {
    scroll->MovementType = ScrollMovementType::Elastic;
    Down(kCentre);
    Move(kCentre + glm::vec2(0, -100));  // pull the top edge down: over-stretch, follows less than the finger
    float pulled = content->AnchoredPosition().y;
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -200.0f);
    Up(kCentre + glm::vec2(0, -100));
    for (int i = 0; i < 120; ++i) app.Frame();
    EXPECT_NEAR(content->AnchoredPosition().y, 0.0f, 0.5f);

    scroll->MovementType = ScrollMovementType::Clamped;
    Down(kCentre);
    Move(kCentre + glm::vec2(0, -100));
    EXPECT_NEAR(content->AnchoredPosition().y, 0.0f, 1e-3f);
    Up(kCentre + glm::vec2(0, -100));
}

}  // namespace
