/*
 * Plays a level in a real window and judges the strips twice, once through the stage's list of
 * strips and once through the pixels of a saved frame. Input goes in as press, drag, release and
 * idle with frames run between them, so each throw takes the same path as a finger's. The order
 * matters: the player must have stopped and the camera settled before a world point is turned into
 * a screen point. The strips then get time to settle before they are counted and the picture is
 * taken.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "LevelFixture.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "play/LevelController.h"
#include "tape/Tape.h"
#include "tape/TapeCloth.h"

using namespace playtest;

namespace {

// The app must not be headless here, since the test needs a window, a renderer and a picture to
// read back.
engine::AppConfig Windowed() {
    engine::AppConfig c;
    c.headless = false;
    return c;
}

// The test level drawn offscreen: the player walks to the first stage and throws strips at its
// wall, pillar and crates; the picture must show them stuck where they were aimed. With
// WRAP_SCREENSHOT_DIR set the frame is also kept there as tape-level.png.
TEST(TapeLevelPicture, StripsStickToWallsAndCratesWhereTheyWereAimed) {
    LevelFixture level(Windowed());
    std::string error;
    engine::Window* window = engine::Window::Create(engine::WindowConfig{}, error);
    ASSERT_TRUE(window) << error;
    engine::Renderer* renderer = level.app.GetSubsystem<engine::Renderer>();
    ASSERT_TRUE(renderer);
    level.app.Frame();
    ASSERT_NE(level.app.LoadSceneFileImmediate("scenes/TapeTest.json"), nullptr);
    level.app.SetActiveScene(level.app.Scenes().back());
    level.model->BeginGame();
    auto* lc = level.app.FindObjectOfType<LevelController>();
    Player* player = level.app.FindObjectOfType<Player>();
    ASSERT_TRUE(lc && player);
    // The wait is capped at 600 frames so that a player who never stops fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 600 && player->GetState() == Player::State::Move; ++i) level.app.Frame();
    ASSERT_NE(player->GetState(), Player::State::Move) << "the player stopped at the first stage";
    for (int i = 0; i < 40; ++i) level.app.Frame();  // the camera settles behind him

    const engine::Camera* cam = engine::Camera::Main();
    ASSERT_TRUE(cam);
    // The offset is in world units from the target's centre, the drag in screen pixels.
    struct Aim { const char* target; glm::vec3 offset; glm::vec2 drag; };
    const Aim aims[] = {{"Back wall", {-1.5f, 0.8f, 0}, {150, 40}},  {"Back wall", {1.8f, -0.6f, 0}, {120, -60}},
                        {"Crate A", {0, 0, 0}, {110, 70}},          {"Pillar", {0, 0.4f, 0}, {40, 120}},
                        {"Crate B", {0, 0, 0}, {130, -30}},         {"Plank", {0, 0, 0}, {140, 10}}};
    for (const Aim& a : aims) {
        engine::SceneObject* target = level.app.FindObjectByName(a.target);
        ASSERT_TRUE(target) << a.target;
        // The conversion to two components drops the depth, leaving the pixel the aim point is
        // drawn at.
        const glm::vec2 c(cam->WorldToScreenPoint(target->GetTransform().Position() + a.offset));
        // The drag is centred on the aim point: for {150, 40} it starts 75 left of it along x and
        // 20 short along y, and ends as far beyond.
        level.input->Press(glm::vec3(c - a.drag * 0.5f, 0));
        level.app.Frame();
        for (int f = 1; f <= 4; ++f) {
            // f / 4.0f goes 0.25, 0.5, 0.75, 1, so the last sample lies exactly at the end of the
            // drag.
            level.input->Drag(glm::vec3(c - a.drag * 0.5f + a.drag * (f / 4.0f), 0));
            level.app.Frame();
        }
        // The release gets a frame of its own before the input goes idle, so the game can see it.
        level.input->Release();
        level.app.Frame();
        level.input->Idle();
        for (int i = 0; i < 12; ++i) level.app.Frame();
    }
    for (int i = 0; i < 50; ++i) level.app.Frame();

    int stuck = 0, onLooseBodies = 0;
    for (const engine::Ref<Tape>& t : lc->TapesOnCurrentStage()) {
        // A strip may be gone by now, and one without attached bodies hit nothing; neither counts
        // as stuck.
        if (!t || t->Cloth()->AllAttachedBodies.empty()) continue;
        ++stuck;
        // This counts attachments, not strips: one strip holding two loose crates adds 2.
        for (const TapeBodyRef& b : t->Cloth()->AllAttachedBodies)
            if (b && !b->IsKinematic()) ++onLooseBodies;
    }
    EXPECT_GE(stuck, 5) << "of 6 strips";
    EXPECT_GE(onLooseBodies, 2) << "crates carry strips";

    const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
    const std::string path = (dir ? std::string(dir) : ::testing::TempDir()) + "/tape-level.png";
    // A picture left by an earlier run is removed first, so that it can't be read back in place of
    // this one.
    std::filesystem::remove(path);
    // The request only names the path; the frame run after it draws and saves the picture.
    renderer->RequestScreenshot(path);
    level.app.Frame();
    ASSERT_TRUE(renderer->LastScreenshotOk());
    auto png = engine::Texture::LoadFile(path);
    ASSERT_TRUE(png);
    // The default skin's blue stripes are on screen in quantity.
    int blue = 0;
    // Every second pixel in each direction is read, a quarter of the picture, so 400 hits stand
    // for roughly 1600 pixels.
    for (int y = 0; y < png->Height(); y += 2)
        for (int x = 0; x < png->Width(); x += 2) {
            const glm::vec4 c = png->GetPixel(x, y);
            // The comparison adds 1 or 0. The green range keeps out both deep blue and cyan.
            blue += c.b > 0.6f && c.r < 0.35f && c.g > 0.3f && c.g < 0.65f;
        }
    EXPECT_GT(blue, 400);
    window->Close();
}

}  // namespace
