// What the shipped campaign promises a player: three worlds of levels, the guns handed out where
// the world strip announces them, and every kind of stage, enemy and prop met more than once.
#include "WrapSourceDir.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json Read(const fs::path& rel) {
    std::ifstream in(fs::path(WRAP_SOURCE_DIR) / "content" / rel);
    return json::parse(in, nullptr, false);
}

// Every object of a scene, its children and its nested template instances' overrides included.
void Walk(const json& o, const std::function<void(const json&)>& visit) {
    if (o.is_object()) {
        visit(o);
        for (const char* key : {"objects", "children"})
            if (o.contains(key) && o[key].is_array())
                for (const json& c : o[key]) Walk(c, visit);
        if (o.contains("object")) Walk(o["object"], visit);
    }
}

struct Level {
    std::string scene;
    int world = 0;
    json doc;
};

std::vector<Level> Campaign() {
    std::vector<Level> out;
    json cat = Read("levels.json");
    for (const json& it : cat["Items"]) {
        Level l;
        l.scene = it["scene"].get<std::string>();
        l.world = it["world"].get<int>();
        l.doc = Read("scenes/" + l.scene + ".json");
        out.push_back(std::move(l));
    }
    return out;
}

// The component types and template paths a level holds, once each.
std::pair<std::set<std::string>, std::set<std::string>> Parts(const Level& l) {
    std::set<std::string> types, templates;
    Walk(l.doc, [&](const json& o) {
        if (o.contains("template") && o["template"].is_string()) templates.insert(o["template"].get<std::string>());
        if (o.contains("components") && o["components"].is_array())
            for (const json& c : o["components"])
                if (c.contains("type") && c["type"].is_string()) types.insert(c["type"].get<std::string>());
    });
    return {types, templates};
}

}  // namespace

TEST(CampaignContent, ThirtyLevelsInThreeWorldsEachEndingWithItsBoss) {
    json cat = Read("levels.json");
    ASSERT_TRUE(cat.is_object());
    const json& items = cat["Items"];
    ASSERT_EQ(items.size(), 30u);
    std::map<int, int> perWorld;
    for (const json& it : items) ++perWorld[it["world"].get<int>()];
    EXPECT_EQ(perWorld.size(), 3u);
    for (const auto& [world, n] : perWorld) EXPECT_GE(n, 8) << "world " << world;
    // The endless loop after the last level runs over levels of the last world only.
    for (const json& it : items)
        if (it["cycle"].get<bool>()) EXPECT_EQ(it["world"].get<int>(), perWorld.rbegin()->first) << it["scene"];
}

// The world strip marks a gun on the marker of the level whose counter is the gun's UnlockLevel;
// that level must hand the same gun out at a gun stop, and no gun stop may give a gun the strip
// does not announce there.
TEST(CampaignContent, GunsAreHandedOutWhereTheWorldStripAnnouncesThem) {
    std::map<std::string, int> announced;  // item path -> level counter
    for (const auto& f : fs::directory_iterator(fs::path(WRAP_SOURCE_DIR) / "content" / "items")) {
        if (f.path().extension() != ".json") continue;
        json item = Read(fs::path("items") / f.path().filename());
        if (!item.is_object() || item.value("type", "") != "ItemModel" || item.value("Type", 0) != 1) continue;
        const int at = item.value("UnlockLevel", -1);
        if (at >= 0) announced["items/" + f.path().filename().string()] = at;
    }
    ASSERT_FALSE(announced.empty());
    std::vector<Level> levels = Campaign();
    std::map<std::string, int> given;
    for (size_t counter = 0; counter < levels.size(); ++counter)
        Walk(levels[counter].doc, [&](const json& o) {
            if (!o.contains("components")) return;
            for (const json& c : o["components"])
                if (c.value("type", "") == "StageGun") {
                    const std::string item = c.value("item", "");
                    EXPECT_FALSE(given.count(item)) << item << " is handed out twice";
                    given[item] = int(counter);
                }
        });
    for (const auto& [item, at] : announced) {
        ASSERT_LT(at, int(levels.size())) << item;
        ASSERT_TRUE(given.count(item)) << item << " is announced on level " << at + 1 << " but no gun stop gives it";
        EXPECT_EQ(given[item], at) << item << " is announced on level " << at + 1 << " but given on level " << given[item] + 1;
    }
    for (const auto& [item, at] : given) EXPECT_TRUE(announced.count(item)) << item << " is given on level " << at + 1 << " unannounced";
}

// Every kind of stage, enemy and prop turns up in at least two levels.
TEST(CampaignContent, EveryStageEnemyAndPropKindIsMetAtLeastTwice) {
    std::map<std::string, int> levelsWith;
    for (const Level& l : Campaign()) {
        auto [types, templates] = Parts(l);
        for (const auto& t : types) ++levelsWith["type " + t];
        for (const auto& t : templates) ++levelsWith[t];
    }
    std::vector<std::string> kinds = {
        "type Stage", "type StageGun", "type StageBoss", "type TutorialStep2Stage", "type StageRV",
        "type ChainsawStageRV", "type PressStageRV", "type CoilStageRV",
        "templates/enemies/Enemy.json", "templates/enemies/EnemyTough.json", "templates/enemies/EnemyBrute.json",
        "templates/enemies/EnemyRunner.json", "templates/enemies/TutorialEnemy.json"};
    // Every prop a level can hold; the balloons the balloon gun fires are not placed.
    for (const auto& f : fs::directory_iterator(fs::path(WRAP_SOURCE_DIR) / "content" / "templates" / "props"))
        if (f.path().extension() == ".json" && f.path().filename() != "InflatableBalloon.json")
            kinds.push_back("templates/props/" + f.path().filename().string());
    for (const std::string& kind : kinds) EXPECT_GE(levelsWith[kind], 2) << kind;
}

// The component types a level holds, the templates it places opened up (and theirs in turn), so a
// prop built inside a template counts for every level that places it.
std::set<std::string> TypesWithTemplates(const json& doc) {
    std::set<std::string> types, seen;
    std::function<void(const json&)> visit = [&](const json& o) {
        if (o.contains("components") && o["components"].is_array())
            for (const json& c : o["components"])
                if (c.contains("type") && c["type"].is_string()) types.insert(c["type"].get<std::string>());
        if (o.contains("template") && o["template"].is_string()) {
            const std::string t = o["template"].get<std::string>();
            if (seen.insert(t).second) Walk(Read(t), visit);
        }
    };
    Walk(doc, visit);
    return types;
}

// Every component of the tape-reactive, stage-reactive and ambient props reaches a player in at
// least two levels (the pick-up sensor rides on the hero, so it counts in every level); the fading
// card sits on the gun offer that levels show.
TEST(CampaignContent, EveryPropComponentIsMetInAtLeastTwoLevels) {
    std::map<std::string, int> levelsWith;
    for (const Level& l : Campaign())
        for (const auto& t : TypesWithTemplates(l.doc)) ++levelsWith[t];
    for (const char* type : {"Balloon", "Explosion", "Destroyable", "DestroyOnCollision", "ObstacleForce",
                             "SlidingTapeAttachListener", "CollisionFeedback", "ObstacleSound", "CollectibleCoins",
                             "CollectibleGun", "Collector", "CollisionNotifier", "ActivateOnStage", "AddForceOnStageComplete",
                             "MoveOnStageComplete", "World3Doors", "MoveLeftRight", "DisablePlatform", "Car", "RotateLeftRight",
                             "Rotate", "ViewWheel", "ViewWheelCar", "ForceToTarget", "DragTo", "AlarmLight", "MaterialBlink",
                             "MaterialColor", "AutoSleep", "RandomElement", "PropsSwitcher", "WaterPicker", "SkySetter",
                             "LocalMoveFx", "Obstacle"})
        EXPECT_GE(levelsWith[type], 2) << type;
    EXPECT_TRUE(TypesWithTemplates(Read("scenes/Boot.json")).count("FadeInFx")) << "on a screen the game shows";
}

// A mistake in the layout description is one line naming the file given, the level, the stop and
// the field, never a Python traceback: a misspelt key, scenery of the wrong shape.
TEST(CampaignContent, TheGeneratorNamesTheFileAndTheFieldOfABadLayout) {
    json desc;
    {
        std::ifstream in(fs::path(WRAP_SOURCE_DIR) / "tools" / "levelgen_campaign.json");
        desc = json::parse(in, nullptr, false);
    }
    ASSERT_TRUE(desc.is_object());
    const fs::path bad = fs::temp_directory_path() / ("wrap-bad-layout-" + std::to_string(::getpid()) + ".json");
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* says;
    } cases[] = {
        {"misspelt key", [](json& d) { d["levels"][1]["stages"][0]["enemis"] = d["levels"][1]["stages"][0]["enemies"]; d["levels"][1]["stages"][0].erase("enemies"); },
         "levels[1] (Level02).stages[0]: unknown key 'enemis'"},
        {"short wall", [](json& d) { d["levels"][1]["stages"][0]["walls"] = json::parse("[[0, 12, 5]]"); }, "levels[1] (Level02).stages[0].walls[0]: a wall is"},
        {"unknown level key", [](json& d) { d["levels"][3]["wrold"] = 1; }, "levels[3]: unknown key 'wrold'"},
    };
    for (Case& c : cases) {
        json d = desc;
        c.spoil(d);
        std::ofstream(bad) << d.dump();
        const std::string cmd = "cd '" + std::string(WRAP_SOURCE_DIR) + "' && python3 tools/levelgen.py --check --desc '" + bad.string() + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        const int status = pclose(p);
        EXPECT_NE(status, 0) << c.what;
        EXPECT_NE(out.find(bad.string()), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.what << ": " << out;
        EXPECT_EQ(out.find("Traceback"), std::string::npos) << c.what << ": " << out;
    }
    fs::remove(bad);
}
