#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/TextMesh.h"

using namespace engine;

TEST(Font, DecodesUtf8) {
    const std::string s = "第1关\xff";
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(s, i), 0x7B2Cu);
    EXPECT_EQ(DecodeUtf8(s, i), uint32_t('1'));
    EXPECT_EQ(DecodeUtf8(s, i), 0x5173u);
    EXPECT_EQ(DecodeUtf8(s, i), 0xFFFDu);
    EXPECT_EQ(i, s.size());
}

TEST(Font, BakesChineseGlyphsOnDemandAndMeasures) {
    auto font = Font::Default();
    ASSERT_TRUE(font->IsLoaded()) << "the default font " << Font::DefaultPath() << " is needed";
    const auto& g = font->GetGlyph(0x5173, 48);  // 关
    EXPECT_TRUE(g.visible);
    EXPECT_GT(g.size.x, 20.0f);
    EXPECT_GT(g.advance, 30.0f);
    // Its pixels are in the atlas where the glyph says.
    const auto& atlas = font->Atlas();
    int covered = 0;
    for (int y = int(g.uv0.y * atlas->Height()); y < int(g.uv1.y * atlas->Height()); ++y)
        for (int x = int(g.uv0.x * atlas->Width()); x < int(g.uv1.x * atlas->Width()); ++x) covered += atlas->GetPixel(x, y).a > 0.5f;
    EXPECT_GT(covered, 50);
    glm::vec2 one = font->Measure("第 1 关", 32), two = font->Measure("第 1 关", 64);
    EXPECT_NEAR(two.x, one.x * 2, 4.0f);
    EXPECT_NEAR(one.y, font->LineHeight(32), 1e-3f);
    EXPECT_NEAR(font->Measure("a\nb", 32).y, 2 * font->LineHeight(32), 1e-3f);
    EXPECT_EQ(font->Measure("", 32), glm::vec2(0));
    // Laid-out glyphs stand on the baseline and run left to right.
    std::vector<Font::Quad> quads;
    font->Layout("第1", 40, {100, 200}, quads);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_LT(quads[0].p0.x, quads[1].p0.x);
    EXPECT_LT(quads[0].p0.y, 205.0f);
    EXPECT_GT(quads[0].p1.y, 220.0f);
}

// A title that pops in and pulses passes through every size from nothing to its own: the atlas
// keeps room for it and for the other texts on the screen, and its glyphs line up at each size.
TEST(Font, TextsGrowingThroughEverySizeKeepTheAtlas) {
    Font font;
    std::string error;
    ASSERT_TRUE(font.LoadFile(Font::DefaultPath(), error)) << error;
    const std::string title = "有人需要帮助！大神，救救我！胶带大师免费下载金币不用了谢谢";
    const uint32_t generation = font.AtlasGeneration();
    std::vector<Font::Quad> quads;
    for (int step = 0; step <= 1240; ++step) {
        const float px = 4.0f + 0.1f * float(step);  // 4 to 128 px
        const glm::vec2 size = font.Layout(title, px, {0, 0}, quads);
        ASSERT_NEAR(size.x, font.Measure(title, px).x, 1e-3f);
        ASSERT_FALSE(quads.empty());
        ASSERT_NEAR(quads.back().p1.x, size.x, px * 0.5f) << "at " << px << " px the glyphs span the text";
    }
    EXPECT_EQ(font.AtlasGeneration(), generation) << "no text forced the atlas to be cleared";
}

TEST(Font, MissingFontFileIsAnErrorNotACrash) {
    Font f;
    std::string error;
    EXPECT_FALSE(f.LoadFile("/nonexistent/font.ttf", error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_EQ(f.Measure("abc", 20).x, 0.0f);
    EXPECT_FALSE(f.GetGlyph('a', 20).visible);
}

TEST(Font, TextMeshBuildsAnchoredQuadsOnce) {
    App app;
    SceneObject* o = app.CreateObject("Popup");
    auto* tm = o->AddComponent<TextMesh>();
    tm->Text = "+25";
    tm->Anchor = TextAnchor::MiddleCenter;
    Mesh* m = tm->BuildMesh();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->VertexCount(), 12u);
    glm::vec3 c = m->GetBounds().center;
    EXPECT_NEAR(c.x, 0.0f, 0.05f);
    EXPECT_NEAR(c.y, 0.0f, 0.1f);
    const uint64_t v = m->VertexVersion();
    tm->BuildMesh();
    EXPECT_EQ(m->VertexVersion(), v);  // unchanged text: nothing rebuilt
    tm->SetColor({1, 0, 0, 1});
    tm->BuildMesh();
    EXPECT_GT(m->VertexVersion(), v);
    EXPECT_EQ(m->Colors()[0], glm::vec4(1, 0, 0, 1));
    tm->Anchor = TextAnchor::LowerLeft;
    tm->BuildMesh();
    EXPECT_GT(m->GetBounds().Min().x, -0.01f);
    EXPECT_GT(m->GetBounds().Min().y, -0.05f);
}

// A shadowed text is its letters twice in one mesh: the dark copy first (so it is drawn under),
// dropped by ShadowDrop ems, then the letters exactly where they are without a shadow.
TEST(Font, TextMeshShadowLiesUnderAndBelowTheLetters) {
    App app;
    auto* tm = app.CreateObject("Popup")->AddComponent<TextMesh>();
    tm->Text = "+25";
    tm->CharacterSize = 0.2f;
    tm->FontSize = 40;
    const std::vector<glm::vec3> plain = tm->BuildMesh()->Vertices();
    ASSERT_EQ(plain.size(), 12u);

    const glm::vec4 dark{0.2f, 0.1f, 0.0f, 0.8f};
    tm->ShadowColor = dark;
    tm->ShadowDrop = 0.1f;
    Mesh* m = tm->BuildMesh();
    ASSERT_EQ(m->VertexCount(), 24u);
    const float drop = 0.1f * 0.2f * 40 / 10;  // an em is CharacterSize·FontSize/10
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(m->Colors()[i], dark) << i;
        EXPECT_NEAR(m->Vertices()[i].x, plain[i].x, 1e-5f) << i;
        EXPECT_NEAR(m->Vertices()[i].y, plain[i].y - drop, 1e-5f) << i;
        EXPECT_EQ(m->Colors()[12 + i], tm->Color) << i;
        EXPECT_EQ(m->Vertices()[12 + i], plain[i]) << i;
    }
    tm->ShadowColor.a = 0.0f;
    EXPECT_EQ(tm->BuildMesh()->VertexCount(), 12u) << "no shadow once it is transparent";
}
