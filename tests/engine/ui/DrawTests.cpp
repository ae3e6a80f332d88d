/*
 * Checks the geometry, colours and text that UI elements produce for drawing. The image tests fill
 * a vertex list straight from one element and compare its triangle area with the expected
 * rectangle share. The drawing tests send whole canvases through the UI system into a recording
 * painter, then inspect the batches and texts it kept. The layout tests run the text layout with a
 * fake measuring function, so widths follow from simple arithmetic instead of a font.
 */
#include "UiFixture.h"

#include "engine/ui/TextLayout.h"

using namespace engine;

namespace {

// Adds half the absolute cross product of two edges for each group of three vertices. Winding does
// not matter, and overlapping triangles count twice, so overlap raises the sum just as a gap
// lowers it. Writing the bound as i + 2 < size keeps an empty list from wrapping the unsigned
// size, and gives 0.
float Area(const std::vector<UiVertex>& v) {
    float a = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        glm::vec2 p = v[i].pos, q = v[i + 1].pos, r = v[i + 2].pos;
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

struct FillCase {
    const char* name;
    ImageFillMethod method;
    int origin;
    float amount;
    // Share of the rectangle's area that should be covered. It differs from amount when the amount
    // is out of range: 7.0 must cover 1.0.
    float expectFraction;
};

class ImageFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFill, CoversTheFilledShareOfTheRectangle) {
    App app;
    Canvas* canvas = ui::CreateCanvas("Canvas");
    // Square, so a sweep to a multiple of 45 degrees covers the same share of the area.
    Image* img = ui::CreateImage("Bar", &canvas->GetTransform(), {200, 200}, glm::vec4(1));
    img->Type = ImageType::Filled;
    img->FillMethod = GetParam().method;
    img->FillOrigin = GetParam().origin;
    img->SetFillAmount(GetParam().amount);
    std::vector<UiVertex> v;
    const Texture* tex = nullptr;
    img->Populate(v, tex);
    // In canvas units: the radial quarter must cover 200 * 200 * 0.25 = 10000. The case name is
    // printed on failure because the numbers alone do not identify the case.
    EXPECT_NEAR(Area(v), 200 * 200 * GetParam().expectFraction, 1.0f) << GetParam().name;
    // Every vertex stays inside the element.
    for (const UiVertex& x : v) {
        // Vertices are relative to the element's centre, so a 200-unit side reaches from -100 to
        // 100. The extra 0.01 absorbs rounding.
        EXPECT_LE(std::abs(x.pos.x), 100.01f);
        EXPECT_LE(std::abs(x.pos.y), 100.01f);
    }
}

// The radial amounts are chosen for the area check: 0.25 is 90 degrees and 0.625 is 225, both
// multiples of 45. A 22.5 degree sweep from the middle of a side would cover about 0.052 of the
// square, not 0.0625.
INSTANTIATE_TEST_SUITE_P(Cases, ImageFill,
                         ::testing::Values(FillCase{"horizontal half", ImageFillMethod::Horizontal, 0, 0.5f, 0.5f},
                                           FillCase{"horizontal from the right", ImageFillMethod::Horizontal, 1, 0.3f, 0.3f},
                                           FillCase{"vertical empty", ImageFillMethod::Vertical, 0, 0.0f, 0.0f},
                                           FillCase{"radial quarter", ImageFillMethod::Radial360, 2, 0.25f, 0.25f},
                                           FillCase{"radial five eighths", ImageFillMethod::Radial360, 0, 0.625f, 0.625f},
                                           FillCase{"radial full", ImageFillMethod::Radial360, 0, 1.0f, 1.0f},
                                           FillCase{"amount above one", ImageFillMethod::Horizontal, 0, 7.0f, 1.0f}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest does not accept spaces in a parameter name, so "radial
                             // full" becomes "radial_full". The names must stay distinct after
                             // this replacement. The cast matters because isalnum is undefined for
                             // negative char values.
                             for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

TEST(ImageSlices, RoundedPanelsKeepTheirCornersWhenStretched) {
    App app;
    Canvas* canvas = ui::CreateCanvas("Canvas");
    Image* img = ui::CreateImage("Panel", &canvas->GetTransform(), {400, 60}, glm::vec4(1));
    img->Shape = ImageShape::RoundedRect;
    img->CornerRadius = 20;
    std::vector<UiVertex> v;
    const Texture* tex = nullptr;
    img->Populate(v, tex);
    // A 3 by 3 grid of quads, each made of two triangles with no shared vertices: 54 in total.
    EXPECT_EQ(v.size(), 9u * 6u);
    EXPECT_NEAR(Area(v), 400 * 60, 1.0f);
    // A corner quad is the radius square whatever the panel's size; a radius larger than the
    // panel shrinks so the corners meet.
    bool hasCorner = false;
    // Steps one quad at a time, six vertices each, and looks for an area of 20 * 20 = 400.
    for (size_t i = 0; i < v.size(); i += 6) hasCorner |= std::abs(Area({v.begin() + long(i), v.begin() + long(i) + 6}) - 400.0f) < 0.5f;
    EXPECT_TRUE(hasCorner);
    // At 60 units high the radius can be at most 30. Left at 100, the middle row would be -140
    // high, and since Area takes absolute values the sum would be 400 * 340 = 136000 instead of
    // 24000.
    img->CornerRadius = 100;
    v.clear();
    img->Populate(v, tex);
    EXPECT_NEAR(Area(v), 400 * 60, 1.0f);
}

class Drawing : public uitest::UiFixture {};

TEST_F(Drawing, CanvasesPaintInSortOrderWithGroupAlpha) {
    // Created first but sorted last, so creation order cannot produce the expected result by
    // accident.
    Canvas* top = ui::CreateCanvas("Top", 3);
    ui::CreateImage("TopImage", &top->GetTransform(), {100, 100}, glm::vec4(1, 0, 0, 1));
    Canvas* under = ui::CreateCanvas("Under", 1);
    Image* faded = ui::CreateImage("Faded", &under->GetTransform(), {100, 100}, glm::vec4(0, 0, 1, 0.8f));
    // Group alpha multiplies the image's own: 0.8 * 0.5 gives the 0.4 expected in the vertex
    // colour.
    under->GetSceneObject()->AddComponent<CanvasGroup>()->Alpha = 0.5f;
    auto* hidden = ui::CreateImage("Hidden", &under->GetTransform(), {100, 100}, glm::vec4(1));
    hidden->GetSceneObject()->AddComponent<CanvasGroup>()->Alpha = 0.0f;
    (void)faded;
    uitest::RecordingPainter p;
    ui->Draw(p);
    std::vector<UiVertex> all;
    // Joins the batches in paint order, so the checks do not depend on how the quads were split
    // between them.
    for (auto& b : p.batches) all.insert(all.end(), b.begin(), b.end());
    // Two visible images at six vertices each. This must be an ASSERT because indices 0 and 6 are
    // read next.
    ASSERT_EQ(all.size(), 12u);  // the invisible one is not drawn
    EXPECT_EQ(all[0].color, glm::vec4(0, 0, 1, 0.4f));
    EXPECT_EQ(all[6].color, glm::vec4(1, 0, 0, 1));
    // 100 canvas units are 50 window pixels at 540 × 960.
    EXPECT_NEAR(Area({all.begin() + 6, all.end()}), 50 * 50, 0.5f);
}

TEST_F(Drawing, ButtonLabelIsCentredAtTheCanvasScale) {
    Canvas* c = ui::CreateCanvas("Canvas");
    Button* b = ui::CreateButton("Start", &c->GetTransform(), "第 1 关", {400, 160});
    (void)b;
    uitest::RecordingPainter p;
    ui->Draw(p);
    ASSERT_EQ(p.texts.size(), 1u);
    const auto& t = p.texts[0];
    EXPECT_EQ(t.text, "第 1 关");
    // The label is 0.45 of the button's height, then scaled to window pixels: 160 * 0.45 * 0.5 =
    // 36.
    EXPECT_NEAR(t.size, 160 * 0.45f * 0.5f, 1e-3f);
    float width = uitest::FakeMeasure("第 1 关", t.size).x;
    // The baseline starts at the text's left end, so adding half the measured width gives its
    // centre, which must be half of 540.
    EXPECT_NEAR(t.baseline.x + width * 0.5f, 270.0f, 0.5f);
    // The button is 80 pixels high around y 480, so the baseline must fall within 40 of it.
    EXPECT_GT(t.baseline.y, 480 - 40);
    EXPECT_LT(t.baseline.y, 480 + 40);
}

// ----------------------------------------------------------------------------------- text layout

std::vector<std::string> Lines(const TextLayoutResult& r) {
    std::vector<std::string> out;
    for (const TextLine& l : r.lines) {
        std::string s;
        // A line stores only a range into the shared run list. Joining the range hides how styling
        // split the text, and a line without runs still yields an empty string.
        for (size_t i = 0; i < l.runCount; ++i) s += r.runs[l.firstRun + i].text;
        out.push_back(s);
    }
    return out;
}

TextLayoutResult Layout(const std::string& text, float width, float size = 10, bool wrap = true) {
    TextLayoutSettings s;
    s.fontSize = size;
    s.boxWidth = width;
    s.wrap = wrap;
    TextLayoutResult r;
    LayoutText(text, s, uitest::FakeMeasure, r);
    return r;
}

TEST(TextLayout, WrapsWordsAndChineseWithoutBreakingBeforePunctuation) {
    // Latin at 5 units a letter: 40 units hold eight.
    EXPECT_EQ(Lines(Layout("tap to start", 40)), (std::vector<std::string>{"tap to", "start"}));
    // Chinese at 10 a character: four a line, and "，" never starts one (it hangs at the line end).
    EXPECT_EQ(Lines(Layout("观看视频，获得奖励", 40)), (std::vector<std::string>{"观看视频，", "获得奖励"}));
    EXPECT_EQ(Lines(Layout("第一行\n第二行", 200)), (std::vector<std::string>{"第一行", "第二行"}));
    // The 15 letters alone need 75 units in a box of 20, so only the wrap flag keeps them on one
    // line.
    EXPECT_EQ(Lines(Layout("no wrap at all here", 20, 10, false)).size(), 1u);
    // Empty text still produces one line, not zero.
    EXPECT_EQ(Lines(Layout("", 40)).size(), 1u);
}

TEST(TextLayout, BestFitPicksTheLargestSizeThatFits) {
    TextLayoutSettings s;
    s.bestFit = true;
    s.minSize = 10;
    s.maxSize = 80;
    s.boxWidth = 300;
    s.boxHeight = 60;
    s.wrap = false;
    TextLayoutResult r;
    LayoutText("恭喜过关", s, uitest::FakeMeasure, r);  // 4 characters of `size` each: 75 fits the width
    EXPECT_FLOAT_EQ(r.fontSize, 50.0f);             // the height (1.2 × size <= 60) limits it to 50
    // With the height out of the way the width decides: 300 / 4 = 75, still below maxSize, so the
    // cap is not what is measured.
    s.boxHeight = 1000;
    LayoutText("恭喜过关", s, uitest::FakeMeasure, r);
    EXPECT_FLOAT_EQ(r.fontSize, 75.0f);
}

TEST(TextLayout, RichTextTagsStyleRunsAndUnknownTagsShowAsText) {
    TextLayoutResult r = Layout("x<size=50%>y</size><color=#ff0000>z</color><wave>", -1, 20);
    ASSERT_EQ(r.lines.size(), 1u);
    ASSERT_GE(r.runs.size(), 3u);
    EXPECT_EQ(r.runs[0].text, "x");
    // A percentage is relative to the base size: 50% of 20.
    EXPECT_FLOAT_EQ(r.runs[1].size, 10.0f);
    EXPECT_EQ(r.runs[2].color, glm::vec4(1, 0, 0, 1));
    // Searches the joined line because the unknown tag's text may share a run with its neighbours
    // or have its own.
    EXPECT_NE(Lines(r)[0].find("<wave>"), std::string::npos);
}

}  // namespace
