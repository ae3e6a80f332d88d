// A headless runtime with a throw-away save directory, and a shop over items made in code.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "core/models/GameModel.h"
#include "core/models/GlobalsModel.h"
#include "economy/controllers/ShopController.h"
#include "economy/models/InventoryModel.h"
#include "economy/models/ItemModel.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Paths.h"

namespace economytest {

// Owns a directory under the system's temporary path for the lifetime of the object, so that saved
// files of one test are not seen by another.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // Two random numbers in the name keep test processes that run at the same time apart.
        path_ = std::filesystem::temp_directory_path() / ("wrap-economy-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code does not report failure by throwing; an exception
        // leaving a destructor would end the program. A directory that cannot be removed simply
        // stays.
        std::filesystem::remove_all(path_, ec);
    }
    // Creates the folders in between, so `rel` may be a nested path. An existing file is replaced.
    void Write(const std::string& rel, const std::string& text) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // A missing file gives an empty string, the same as an empty one; use Exists to tell them
    // apart.
    std::string Read(const std::string& rel) const {
        std::ifstream in(path_ / rel);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(path_ / rel); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

using Item = std::shared_ptr<Models::ItemModel>;

// The id is derived from the name, "Gun0" giving "id-Gun0", so two items of one shop need
// different names.
inline Item MakeItem(const std::string& name, Models::ItemType type, bool isDefault = false) {
    auto item = std::make_shared<Models::ItemModel>();
    item->SetName(name);
    item->Id = "id-" + name;
    item->ItemName = name;
    item->Type = type;
    item->IsDefault = isDefault;
    return item;
}

class ShopTest : public ::testing::Test {
protected:
    ShopTest() {
        // The data directory is set before a shop is made, because a shop loads its saved files
        // from there.
        engine::Paths::SetDataDir(data.Path());
        engine::Assets::Clear();
        game->SetName("GameModel");
        inventory->SetName("InventoryModel");
    }
    ~ShopTest() override { engine::Assets::Clear(); }

    // A shop over `items` on a new object; saved files in the data directory are loaded.
    Controllers::ShopController* MakeShop(std::vector<Item> items) {
        inventory->SetItems(std::move(items));
        return MakeShopOver(inventory);
    }
    // The object is created detached so that its references can be filled in before Adopt hands it
    // to the app; the controller would otherwise start without a model. Shops made in one test
    // share `game` and `globals`, so a second one over a new model can stand for a restart.
    Controllers::ShopController* MakeShopOver(std::shared_ptr<Models::InventoryModel> model) {
        engine::SceneObject* obj = app.CreateDetached("Shop", nullptr, nullptr);
        auto* shop = obj->AddComponent<Controllers::ShopController>();
        shop->Model = std::move(model);
        shop->gameModel = game;
        shop->globals = globals;
        app.Adopt({obj});
        return shop;
    }
    // The usual first game: two guns, four tape skins, defaults first.
    std::vector<Item> StandardItems() {
        gun0 = MakeItem("Gun0", Models::ItemType::Gun, true);
        gun1 = MakeItem("Gun1", Models::ItemType::Gun);
        tape0 = MakeItem("Tape0", Models::ItemType::Tape, true);
        tape1 = MakeItem("Tape1", Models::ItemType::Tape);
        tape2 = MakeItem("Tape2", Models::ItemType::Tape);
        tape3 = MakeItem("Tape3", Models::ItemType::Tape);
        // The order is part of the setup: both defaults come first and the types are mixed. The
        // fields keep the same items, so a test can check them after the shop has changed them.
        return {gun0, tape0, gun1, tape1, tape2, tape3};
    }

    // Declared before `app` and therefore destroyed after it, so the directory still exists while
    // the app is taken down.
    TempDir data;
    engine::App app;
    std::shared_ptr<Models::GameModel> game = std::make_shared<Models::GameModel>();
    std::shared_ptr<Models::GlobalsModel> globals = std::make_shared<Models::GlobalsModel>();
    std::shared_ptr<Models::InventoryModel> inventory = std::make_shared<Models::InventoryModel>();
    Item gun0, gun1, tape0, tape1, tape2, tape3;
};

}  // namespace economytest
