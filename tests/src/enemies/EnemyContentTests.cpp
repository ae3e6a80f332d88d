// The shipped enemy templates, and what an enemy does with a template that lacks parts.
#include "WrapSourceDir.h"
#include <filesystem>

#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "enemies/DamagePopup.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Asset.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

using namespace enemytest;

namespace {
std::string ShippedContent() {
    return (std::filesystem::path(WRAP_SOURCE_DIR) / "content").string();
}
}  // namespace

class EnemyContentTest : public EnemyTest {
protected:
    void SetUp() override {
        engine::Assets::Clear();
        engine::Assets::SetContentDir(ShippedContent());
        std::string error;
        ASSERT_TRUE(engine::Layers::Load(ShippedContent() + "/layers.json", error)) << error;
        EnemyTest::SetUp();
    }
    void TearDown() override {
        engine::Assets::Clear();
        engine::Layers::ResetDefaults();
    }
};

TEST_F(EnemyContentTest, EnemyTemplateWiresItsBodyAndDiesAsARagdoll) {
    engine::LogCapture log;
    engine::SceneObject* o = engine::Instantiate("templates/enemies/Enemy.json", nullptr, glm::vec3(0, 0, 5));
    ASSERT_NE(o, nullptr);
    auto* e = o->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(log.Contains("Enemy", engine::LogLevel::Warning)) << (log.Lines().empty() ? "" : log.Lines().front().text);
    EXPECT_TRUE(e->Popup);
    EXPECT_TRUE(e->ConfigBreakFree.Enabled);
    EXPECT_FLOAT_EQ(e->ConfigBreakFree.MinDelayAfterFirstTape, 2.5f) << "the character's delays are kept";
    ASSERT_TRUE(e->HeadRB);
    EXPECT_EQ(EnemyPartsLookup::GetOwnerEnemy(e->HeadRB.Get()), nullptr) << "parts register on the first frame";
    Frames(1);
    EXPECT_EQ(EnemyPartsLookup::GetOwnerEnemy(e->HeadRB.Get()), e);
    auto* locker = o->GetComponent<EnemyBodyLocker>();
    ASSERT_NE(locker, nullptr);
    EXPECT_FALSE(locker->UpperRBS.empty());
    EXPECT_FALSE(locker->LowerRBS.empty());
    EXPECT_TRUE(e->HeadRB->IsKinematic());

    e->Bound({0, 0, -1});
    e->Bound({0, 0, -1});
    e->Bound({0, 0, -1});
    ASSERT_TRUE(e->IsKilled());
    EXPECT_FALSE(e->HeadRB->IsKinematic());
    Seconds(0.4f);
    auto* rig = o->GetComponentInChildren<engine::HumanoidRig>();
    ASSERT_NE(rig, nullptr);
    EXPECT_FLOAT_EQ(rig->BodyMaterial()->GetFloat("_GrayScale"), 1.0f);
    EXPECT_NE(o->GetComponentInChildren<DamagePopup>(), nullptr) << "level 1 shows a kill text";
}

TEST_F(EnemyContentTest, BossTemplateLandsOnItsOwnPoints) {
    engine::SceneObject* group = engine::Instantiate("templates/enemies/BossWithLandings.json");
    ASSERT_NE(group, nullptr);
    auto* boss = group->GetComponentInChildren<EnemyBoss>();
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->ConfigRunAway.Points.size(), 2u);
    EXPECT_EQ(boss->ConfigRunAway.Points[0]->GetName(), "Landing 1");
    EXPECT_EQ(boss->ConfigRunAway.Points[1]->GetName(), "Landing 2");
    EXPECT_EQ(boss->MaxBounds, 5);
    EXPECT_EQ(boss->ConfigRunAway.BoundsToRun, 2);
    EXPECT_FLOAT_EQ(boss->ConfigRunAway.JumpSpeed, 8.0f);
}

// Optional parts missing: the enemy still fights; a missing parts lookup (tape could never tell
// its limbs) is reported naming the object.
TEST_F(EnemyContentTest, TemplateWithoutItsPartsStillFightsAndNamesWhatIsMissing) {
    engine::LogCapture log;
    auto t = std::make_shared<engine::Template>();
    t->document = nlohmann::json::parse(R"({"type": "Template", "object": {"name": "Bare Grunt",
        "components": [{"type": "Enemy", "MaxBounds": 2}]}})");
    engine::Assets::Register("tests/enemies/BareGrunt.json", t);
    engine::SceneObject* o = engine::Instantiate(t);
    ASSERT_NE(o, nullptr);
    auto* e = o->GetComponent<Enemy>();
    EXPECT_TRUE(log.Contains("Bare Grunt: no EnemyPartsLookup", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("Bare Grunt: no EnemyBodyLocker", engine::LogLevel::Error));
    Frames(1);
    e->Aggression();
    Frames(2);  // no mediator: no chase, but the frame runs
    e->LockBody(nullptr);
    e->Bound({0, 0, 1});
    e->Bound({0, 0, 1});
    EXPECT_TRUE(e->IsKilled());
}
