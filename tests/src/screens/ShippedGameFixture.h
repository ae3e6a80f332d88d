// Boots the shipped game (its content, boot scene and start-up services) from a given save, with or
// without the offscreen window, for tests that check the shipped screens over a real level.
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../core/TestDirs.h"
#include "core/controllers/GameController.h"
#include "core/kernel/DVR.h"
#include "core/kernel/GameServices.h"
#include "core/kernel/Singleton.h"
#include "core/levels/HyperLoader.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/render/Renderer.h"

class ShippedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::Clear();
        Kernel::Singleton<Kernel::HyperLoader>::Init();
        Kernel::DVR::RestoreDefaults();
    }
    void TearDown() override {
        app.reset();
        engine::Assets::Clear();
    }
    // Writes `gameModelSave` as the profile, starts the game's services and loads the boot scene.
    void BootFromSave(const std::string& gameModelSave, bool window, glm::ivec2 windowSize = {540, 960}) {
        data.dir.Write("GameModel.save", gameModelSave);
        engine::AppConfig config;
        config.headless = !window;
        config.contentDir = "content";
        app = std::make_unique<engine::App>(config);
        Kernel::GameServicesConfig services;
        services.window = window;
        services.windowConfig.width = windowSize.x;
        services.windowConfig.height = windowSize.y;
        services.sound = false;
        Kernel::GameServices started = Kernel::GameServices::Start(services);
        if (window) {
            ASSERT_TRUE(started.window) << started.windowError;
            renderer = started.renderer;
            ASSERT_TRUE(renderer);
        }
        ASSERT_TRUE(app->LoadBuildList());
        ASSERT_NE(app->LoadSceneImmediate(0), nullptr);
        gc = app->FindObjectOfType<Controllers::GameController>();
        ASSERT_NE(gc, nullptr);
    }
    void Seconds(float s) {
        for (float t = 0; t < s; t += 1.0f / 60.0f) app->Frame();
    }
    template <class T> T* Find() { return app->FindObjectOfType<T>(true); }

    spinetest::DataDirScope data;
    std::unique_ptr<engine::App> app;
    Controllers::GameController* gc = nullptr;
    engine::Renderer* renderer = nullptr;
};
