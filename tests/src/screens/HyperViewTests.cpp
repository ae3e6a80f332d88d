/*
 * Checks the base class of the screens, which switches the first child of its own object on and
 * off and calls a hook each time. CountingView counts those hooks, so a test can tell a call from
 * a mere change of visibility. The last test puts two screens under one HyperUI and hides them
 * together.
 */
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "screens/HyperUI.h"
#include "screens/HyperView.h"

namespace screenstest {
namespace {

class CountingView : public HyperView {
public:
    int shows = 0, hides = 0;

protected:
    void OnShow() override { ++shows; }
    void OnHide() override { ++hides; }
};

using HyperViewTest = ScreensTest;

TEST_F(HyperViewTest, FirstChildIsTheViewAndHideOnAwakeRunsOnHideOnce) {
    Boot();
    engine::SceneObject* root = ScreenRoot("Screen");
    auto* view = root->AddComponent<CountingView>();
    EXPECT_EQ(view->View.Get(), ViewOf(root)->GetSceneObject());
    // This hide came from adding the component, before any frame ran, so later hide counts start
    // at one.
    EXPECT_EQ(view->hides, 1);
    EXPECT_EQ(view->shows, 0);
    EXPECT_FALSE(view->IsViewActive());
    EXPECT_FALSE(view->IsVisible());
    EXPECT_TRUE(root->ActiveInHierarchy()) << "the component's own object keeps running";
    EXPECT_EQ(view->GameModel, gc->GameModelAsset());

    view->Show();
    view->Show();
    EXPECT_EQ(view->shows, 2) << "the hook runs on every call, also when already shown";
    EXPECT_TRUE(view->IsVisible());
}

TEST_F(HyperViewTest, ViewUnderAnInactiveParentIsNotVisibleThoughShown) {
    Boot();
    engine::SceneObject* root = ScreenRoot("Screen");
    auto* view = root->AddComponent<CountingView>();
    view->Show();
    // Switches off the object above the screen root. IsViewActive reads the view's own flag, while
    // IsVisible also depends on its ancestors, so only the second changes.
    root->GetTransform().Parent()->GetSceneObject()->SetActive(false);
    EXPECT_TRUE(view->IsViewActive());
    EXPECT_FALSE(view->IsVisible());
    root->GetTransform().Parent()->GetSceneObject()->SetActive(true);
    EXPECT_TRUE(view->IsVisible());
}

TEST_F(HyperViewTest, HyperUiHidesEveryShownScreen) {
    Boot();
    engine::SceneObject* a = ScreenRoot("A");
    engine::SceneObject* b = ScreenRoot("B");
    auto* va = a->AddComponent<CountingView>();
    auto* vb = b->AddComponent<CountingView>();
    // One root holding both screens, as the boot scene's interface root does.
    auto* ui = app->CreateObject("UI", nullptr, app->GetSceneByBuildIndex(0))->AddComponent<HyperUI>();
    a->GetTransform().Parent()->SetParent(&ui->GetTransform());
    b->GetTransform().Parent()->SetParent(&ui->GetTransform());
    va->Show();
    vb->Show();
    ui->HideAllViews();
    EXPECT_FALSE(va->IsVisible());
    EXPECT_FALSE(vb->IsVisible());
    // One hide from being added and one from HideAllViews.
    EXPECT_EQ(va->hides, 2);
}

}  // namespace
}  // namespace screenstest
