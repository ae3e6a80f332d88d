// A headless level for prop tests: the enemy fixture's game controller, player and enemies, plus
// strips (answering a fake world, so tests decide what they touch) and loose or fixed bodies.
#pragma once
#include <memory>
#include <filesystem>
#include <string>

#include "WrapSourceDir.h"
#include "engine/core/Asset.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "src/enemies/EnemyFixture.h"
#include "src/tape/TapeTestUtil.h"

namespace propstest {

class PropsTest : public enemytest::EnemyTest {
protected:
    // A strip stuck (as far as the props know) to whatever the test reports.
    Tape* Strip(const glm::vec3& at = {0, 1, 0}) { return tapetest::MakeTape(app, world, skin, at); }

    // A loose body with a collider: falls and can be pushed.
    engine::Rigidbody* Loose(const glm::vec3& at, const char* name = "Prop", float mass = 1.0f, bool gravity = false) {
        engine::SceneObject* o = app.CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        rb->SetUseGravity(gravity);
        rb->SetDrag(0.0f);
        rb->SetAngularDrag(0.0f);
        return rb;
    }

    // Errors logged while `fn` ran.
    template <class F> std::vector<std::string> ErrorsOf(F&& fn) {
        engine::LogCapture log;
        fn();
        std::vector<std::string> out;
        for (const auto& l : log.Lines())
            if (l.level == engine::LogLevel::Error) out.push_back(l.text);
        return out;
    }

    std::shared_ptr<tapetest::FakeWorld> world = std::make_shared<tapetest::FakeWorld>();
    tapetest::Skin skin;
};

// The same with the shipped content and its layers, for the prop templates.
class ShippedPropsTest : public PropsTest {
protected:
    static std::string Content() { return (std::filesystem::path(WRAP_SOURCE_DIR) / "content").string(); }
    void SetUp() override {
        engine::Assets::Clear();
        engine::Assets::SetContentDir(Content());
        std::string error;
        ASSERT_TRUE(engine::Layers::Load(Content() + "/layers.json", error)) << error;
        PropsTest::SetUp();
    }
    void TearDown() override {
        engine::Assets::Clear();
        engine::Layers::ResetDefaults();
    }
};

}  // namespace propstest
