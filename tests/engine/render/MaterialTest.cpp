/*
 * Checks how materials store properties, how renderers hand out private copies, and how materials
 * and textures load from JSON or from "builtin:" descriptions. A material starts from its shader's
 * defaults, and values set on it override them. Renderers may share one material until
 * GetMaterials is called, which swaps that renderer's slots to copies. Loading goes through
 * Assets, where a bad material yields null and a logged error, while a missing picture still
 * yields a usable material. The content directory is global, so the JSON test points it at its own
 * folder and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

TEST(Material, NamedPropertiesFallBackToTheShaderDefaults) {
    Material m("Character");
    // Nothing has been set yet, so this value and the white colour below come from the shader's
    // defaults.
    EXPECT_EQ(m.GetFloat("_Blend"), 0.0f);
    EXPECT_EQ(m.Color(), glm::vec4(1));
    m.SetFloat("_Blend", 1);
    m.SetColor("_Color2", {1, 1, 1, 0.62f});
    m.SetFloat("_GrayScale", 0.5f);
    EXPECT_EQ(m.GetFloat("_Blend"), 1.0f);
    EXPECT_EQ(m.GetColor("_Color2"), glm::vec4(1, 1, 1, 0.62f));
    EXPECT_TRUE(m.HasProperty("_GrayScale"));
    EXPECT_FALSE(m.HasProperty("_Nothing"));
    // The queue also has a default, 2000 for this shader, until SetRenderQueue replaces it.
    EXPECT_EQ(m.GetRenderQueue(), 2000);
    m.SetRenderQueue(3202);
    EXPECT_EQ(m.GetRenderQueue(), 3202);
    m.SetMainTextureScale({4, 1});
    EXPECT_EQ(m.MainTextureScale(), glm::vec2(4, 1));
    // Scale and offset are separate: setting the scale leaves the offset at zero.
    EXPECT_EQ(m.MainTextureOffset(), glm::vec2(0));
    m.SetVector("_DisolvePos", {1, 2, 3, 0});
    EXPECT_EQ(m.GetVector("_DisolvePos"), glm::vec4(1, 2, 3, 0));
    EXPECT_TRUE(m.IsKeywordEnabled("FOG_ENABLED"));
    m.DisableKeyword("FOG_ENABLED");
    EXPECT_FALSE(m.IsKeywordEnabled("FOG_ENABLED"));
}

TEST(Material, RendererCopiesLeaveTheSharedMaterialAlone) {
    App app;
    auto shared = std::make_shared<Material>("Tape");
    auto back = std::make_shared<Material>("Tape");
    SceneObject* a = app.CreateObject("A");
    SceneObject* b = app.CreateObject("B");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    // The shared material sits in slot 1 here and in slot 0 of rb, so a change leaking out of ra
    // would show up on rb as well.
    ra->SetSharedMaterials({back, shared});
    rb->SetSharedMaterial(shared);
    // This call makes the copies. The edits below reach only ra, since mats no longer holds back
    // and shared themselves.
    const auto& mats = ra->GetMaterials();
    ASSERT_EQ(mats.size(), 2u);
    mats[0]->SetRenderQueue(3002);
    mats[1]->SetRenderQueue(3202);
    mats[1]->SetColor({1, 0, 0, 1});
    // After the copying, SharedMaterials of this renderer returns the copies too, so it reports
    // the edited 3202 while the original keeps Tape's default of 3000.
    EXPECT_EQ(ra->SharedMaterials()[1]->GetRenderQueue(), 3202);
    EXPECT_EQ(shared->GetRenderQueue(), 3000);
    EXPECT_EQ(shared->Color(), glm::vec4(1));
    EXPECT_EQ(rb->SharedMaterial(), shared);
    // Asking again hands out the same copies.
    EXPECT_EQ(ra->GetMaterials()[1], mats[1]);
    EXPECT_EQ(ra->GetMaterial(), mats[0]);
    // Two slots with one material share one copy (the dissolve look on both faces).
    auto dissolve = std::make_shared<Material>("Dissolve");
    // Assigning new shared materials discards what rb held; its next GetMaterials copies afresh,
    // once per distinct material rather than once per slot.
    rb->SetSharedMaterials({dissolve, dissolve});
    const auto& d = rb->GetMaterials();
    EXPECT_EQ(d[0], d[1]);
    EXPECT_NE(d[0], dissolve);
}

TEST(Material, JsonAssetsAndTheirErrors) {
    App app;
    const std::string dir = ::testing::TempDir() + "/render_materials";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before anything loads it.
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; };
    write("skin.json", R"({"type": "Material", "Shader": "Tape", "RenderQueue": 3100,
        "Properties": {"_Color": [1, 0.5, 0.25], "_Glossiness": 0.4, "_Tint": "#ff000080",
                       "_MainTex": {"texture": "builtin:texture/stripes?c1=ff0000&c2=ffffff&n=4", "scale": [3, 1]}}})");
    write("badshader.json", R"({"type": "Material", "Shader": "Shiny"})");
    write("badprop.json", R"({"type": "Material", "Shader": "Standard", "Properties": {"_Color": [1, "x"]}})");
    write("missingtex.json", R"({"type": "Material", "Shader": "Standard", "Properties": {"_MainTex": "nowhere.png"}})");
    // Relative asset names resolve against this directory, so it must be set before the first
    // Load.
    Assets::SetContentDir(dir);
    auto m = Assets::Load<Material>("skin.json");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ShaderName(), "Tape");
    EXPECT_EQ(m->GetRenderQueue(), 3100);
    // Three numbers in _Color are enough: the missing alpha becomes 1.
    EXPECT_EQ(m->Color(), glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.4f);
    // The last two hex digits are alpha: 0x80 is 128 / 255, about 0.502, hence the tolerance.
    EXPECT_NEAR(m->GetColor("_Tint").a, 0.5f, 0.01f);
    EXPECT_EQ(m->MainTextureScale(), glm::vec2(3, 1));
    ASSERT_TRUE(m->MainTexture());
    EXPECT_EQ(m->MainTexture()->Width(), 128);

    // Capture starts after the good material has loaded, so the messages searched below come from
    // the failing files.
    LogCapture log;
    EXPECT_FALSE(Assets::Load<Material>("badshader.json"));
    EXPECT_TRUE(log.Contains("badshader.json", LogLevel::Error));
    EXPECT_TRUE(log.Contains("Shiny", LogLevel::Error));
    EXPECT_FALSE(Assets::Load<Material>("badprop.json"));
    // The message gives the path of the bad value inside the JSON, not just the file name.
    EXPECT_TRUE(log.Contains("Properties._Color", LogLevel::Error));
    // A missing picture is not fatal: magenta and an error naming the file.
    auto missing = Assets::Load<Material>("missingtex.json");
    ASSERT_TRUE(missing);
    ASSERT_TRUE(missing->MainTexture());
    EXPECT_EQ(missing->MainTexture()->GetPixel(0, 0), glm::vec4(1, 0, 1, 1));
    EXPECT_TRUE(log.Contains("nowhere.png", LogLevel::Error));
    // Restores the global directory for tests that run later in the same process.
    Assets::SetContentDir("content");
}

TEST(Material, BuiltinMaterialsAndTexturesByName) {
    auto m = Assets::Load<Material>("builtin:material/unlit?color=00ff00");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ShaderName(), "Unlit");
    EXPECT_EQ(m->Color(), glm::vec4(0, 1, 0, 1));
    const struct {
        const char* desc;
        glm::vec2 uv;
        glm::vec4 expect;
    } cases[] = {
        {"builtin:texture/stripes?c1=ff0000&c2=0000ff&n=2", {0.1f, 0.5f}, {1, 0, 0, 1}},
        {"builtin:texture/stripes?c1=ff0000&c2=0000ff&n=2", {0.35f, 0.5f}, {0, 0, 1, 1}},
        {"builtin:texture/checks?c1=ffffff&c2=000000&n=2", {0.25f, 0.25f}, {1, 1, 1, 1}},
        {"builtin:texture/checks?c1=ffffff&c2=000000&n=2", {0.75f, 0.25f}, {0, 0, 0, 1}},
        {"builtin:texture/dots?c1=000000&c2=ffffff&n=2&r=0.3", {0.25f, 0.25f}, {1, 1, 1, 1}},
        {"builtin:texture/dots?c1=000000&c2=ffffff&n=2&r=0.3", {0.0f, 0.0f}, {0, 0, 0, 1}},
        {"builtin:texture/gradient?c1=000000&c2=ffffff&dir=v", {0.5f, 0.0f}, {0, 0, 0, 1}},
    };
    for (auto& c : cases) {
        auto t = Assets::Load<Texture>(c.desc);
        ASSERT_TRUE(t) << c.desc;
        // Truncation picks the texel that contains the uv: 0.35 in a texture 128 wide gives 44.8,
        // so texel 44. All the uv values stay below 1, which keeps the index in range.
        glm::vec4 px = t->GetPixel(int(c.uv.x * t->Width()), int(c.uv.y * t->Height()));
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(px[i], c.expect[i], 0.05f) << c.desc << " at " << c.uv.x << "," << c.uv.y;
    }
    LogCapture log;
    // An unknown kind returns null instead of a substitute, unlike a missing picture file named by
    // a material.
    EXPECT_FALSE(Assets::Load<Texture>("builtin:texture/marble"));
    EXPECT_FALSE(Assets::Load<Material>("builtin:material/chrome"));
    EXPECT_TRUE(log.Contains("marble", LogLevel::Error));
}
