// A shipped or test level opened in the offscreen window, for tests that look at what the level
// draws: the window and renderer, pictures kept under WRAP_SCREENSHOT_DIR when it is set, and
// objects found by name.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "LevelFixture.h"
#include "enemies/EnemyPartsLookup.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace playtest {

inline engine::AppConfig Windowed() {
    engine::AppConfig c;
    c.headless = false;
    return c;
}

class PictureLevelTest : public ::testing::Test {
protected:
    // Opens the window, loads `scene`, makes it the active one and begins the game.
    void OpenLevel(const char* scene) {
        EnemyPartsLookup::Init();
        std::string error;
        window = engine::Window::Create(engine::WindowConfig{}, error);
        ASSERT_TRUE(window) << error;
        renderer = level.app.GetSubsystem<engine::Renderer>();
        ASSERT_TRUE(renderer);
        level.app.Frame();
        ASSERT_NE(level.app.LoadSceneFileImmediate(scene), nullptr);
        level.app.SetActiveScene(level.app.Scenes().back());
    }
    void BeginGame() {
        level.model->BeginGame();
        player = level.app.FindObjectOfType<Player>();
        ASSERT_TRUE(player);
    }
    void TearDown() override {
        if (window) window->Close();
    }
    void Picture(const char* name) {
        const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
        const std::string path = (dir ? std::string(dir) : ::testing::TempDir()) + "/" + name;
        std::filesystem::remove(path);
        renderer->RequestScreenshot(path);
        level.app.Frame();
        EXPECT_TRUE(renderer->LastScreenshotOk()) << name;
    }
    engine::SceneObject* Find(const char* name) { return level.app.FindObjectByName(name); }

    LevelFixture level{Windowed()};
    engine::Window* window = nullptr;
    engine::Renderer* renderer = nullptr;
    Player* player = nullptr;
};

}  // namespace playtest
