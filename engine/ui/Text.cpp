/*
 * Lays out a string and draws it line by line inside the element's rectangle. Draw asks
 * UpdateLayout for the lines and runs, which are recomputed only when an input in the cached key
 * has changed, then aligns the block vertically and each line horizontally. Alignment and colour
 * are applied while drawing, so changing them needs no new layout.
 */
#include "engine/ui/Text.h"

#include "engine/core/Reflection.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawContext.h"

namespace engine {

Text::Text() { RaycastTarget = false; }

const TextLayoutResult& Text::UpdateLayout(IUiPainter& painter) const {
    RectTransform* rt = GetRectTransform();
    glm::vec2 box = rt ? rt->Size() : glm::vec2(-1.0f);
    // Every setting that affects the layout must be in this key; one left out would keep showing
    // the old layout after a change. The painter is not part of it.
    Key k{text_, FontSize, MinSize, MaxSize, LineSpacing, box, Wrap, RichText, BestFit, Font.get()};
    if (k == key_) return layout_;
    key_ = k;
    TextLayoutSettings s;
    s.fontSize = FontSize;
    s.wrap = Wrap;
    s.boxWidth = box.x;
    s.boxHeight = box.y;
    s.lineSpacing = LineSpacing;
    s.richText = RichText;
    s.bestFit = BestFit;
    s.minSize = MinSize;
    s.maxSize = MaxSize;
    const engine::Font* font = Font.get();
    // Font metrics grow linearly with size, so measuring at the element's own size gives widths
    // in its units whatever the canvas scale.
    LayoutText(text_, s, [&](const std::string& utf8, float size) { return painter.MeasureText(utf8, size, font); }, layout_);
    return layout_;
}

void Text::Draw(UiDrawContext& ctx) const {
    RectTransform* rt = GetRectTransform();
    if (!rt || text_.empty()) return;
    const TextLayoutResult& lay = UpdateLayout(ctx.Painter());
    UiRect r = rt->Rect();
    int a = static_cast<int>(Alignment);
    if (a < 0 || a > 8) a = 0;
    // The nine alignments run row by row from the upper left: 5 gives row 1, column 2, the middle
    // right.
    int row = a / 3, col = a % 3;
    // The top edge of the text block, with y pointing up: for a rectangle from 0 to 100 and a
    // block 40 high it is 100, 70 or 40.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.Center().y + lay.size.y * 0.5f : r.y + lay.size.y;
    glm::vec4 base = DrawColor();
    for (const TextLine& line : lay.lines) {
        float left = col == 0 ? r.x : col == 1 ? r.Center().x - line.width * 0.5f : r.x + r.width - line.width;
        float baseline = top - line.ascent;
        for (size_t i = line.firstRun; i < line.firstRun + line.runCount && i < lay.runs.size(); ++i) {
            const TextRun& run = lay.runs[i];
            glm::vec4 c = base * run.color;
            if (run.sprite >= 0) {
                // A missing picture is skipped but its space stays, since the layout has already
                // fixed the positions of the other runs.
                if (run.sprite >= int(Sprites.size()) || !Sprites[size_t(run.sprite)]) continue;
                // The quad starts below the baseline by the part of the size that is not ascent,
                // so a picture sits at the height of the letters.
                float x0 = left + run.x, y0 = baseline - run.size * (1.0f - kTextAscentFraction);
                float x1 = x0 + run.width, y1 = y0 + run.size;
                const UiVertex v[6] = {{{x0, y0}, {0, 0}, c}, {{x0, y1}, {0, 1}, c}, {{x1, y1}, {1, 1}, c},
                                       {{x0, y0}, {0, 0}, c}, {{x1, y1}, {1, 1}, c}, {{x1, y0}, {1, 0}, c}};
                ctx.Triangles(v, 6, Sprites[size_t(run.sprite)].get());
                continue;
            }
            ctx.Text(run.text, {left + run.x, baseline}, run.size, c, Font.get());
        }
        top -= line.height;
    }
}

struct TextFields {
    static void Register() {
        // The string goes through GetText and SetText because text_ is private; the other settings
        // are public fields.
        [[maybe_unused]] static TypeBuilder<engine::Text> reg =
            TypeBuilder<engine::Text>("Text")
                .Base<Graphic>()
                .Property<std::string>("Text", [](const engine::Text& t) { return t.GetText(); },
                                       [](engine::Text& t, const std::string& v) { t.SetText(v); })
                .Field("Font", &Text::Font)
                .Field("FontSize", &Text::FontSize)
                .Field("Alignment", &Text::Alignment)
                .Field("Wrap", &Text::Wrap)
                .Field("LineSpacing", &Text::LineSpacing)
                .Field("RichText", &Text::RichText)
                .Field("BestFit", &Text::BestFit)
                .Field("MinSize", &Text::MinSize)
                .Field("MaxSize", &Text::MaxSize)
                .Field("Sprites", &Text::Sprites);
    }
};
static const bool g_textRegistered = (TextFields::Register(), true);

}  // namespace engine
