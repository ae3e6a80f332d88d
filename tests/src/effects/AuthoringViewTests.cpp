// The authoring view over a shipped level: the finder lays its slice on the first wall ahead, the
// slice solves, the cutting plane through a scaffold post cuts it, and the lines are drawn
// (WRAP_SCREENSHOT_DIR keeps the picture).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../screens/ShippedGameFixture.h"
#include "effects/AuthoringView.h"
#include "effects/DrawIntersections.h"
#include "effects/SurfaceSlice.h"
#include "engine/physics/PhysicsDebugDraw.h"

namespace {

class AuthoringViewTest : public ShippedGameTest {
protected:
    void TearDown() override {
        AuthoringView::SetEnabled(false);
        ShippedGameTest::TearDown();
    }
};

TEST_F(AuthoringViewTest, SolvesTheLevelsSliceAndCutsWhatIsInThePlane) {
    BootFromSave("{\"Level\":1}", true);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 400 && gc->GameModel().State != Models::GameState::StartMenu; ++i) app->Frame();
    AuthoringView::SetEnabled(true);
    Seconds(0.5f);
    auto* slice = Find<SurfaceSlice>();
    auto* cut = Find<DrawIntersections>();
    ASSERT_TRUE(slice && cut);
    EXPECT_TRUE(slice->Solved());
    EXPECT_TRUE(slice->LineFound());
    ASSERT_TRUE(cut->targetTransform) << "the plane goes through a scaffold post";
    EXPECT_EQ(cut->targetTransform->GetName(), "PostA");
    EXPECT_FALSE(cut->_pointsAlongPlane.empty());
    EXPECT_EQ(cut->_pointsAlongPlane.size() % 2, 0u);
    EXPECT_GT(engine::PhysicsDebugDraw::LastLines().size(), 50u);
    const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
    if (dir && *dir) renderer->RequestScreenshot((std::filesystem::path(dir) / "authoring-view.png").string());
    app->Frame();
    AuthoringView::SetEnabled(false);
    app->Frame();
    EXPECT_TRUE(engine::PhysicsDebugDraw::LastLines().empty()) << "off, it draws nothing";
}

}  // namespace
